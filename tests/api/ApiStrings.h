// ApiStrings.h - ids of the string table compiled into the api test program on Windows.
#ifndef KORUTIL_TESTS_APISTRINGS_H
#define KORUTIL_TESTS_APISTRINGS_H

#define IDS_API_FORMAT 101   // "n=%d"
#define IDS_API_TWO 102      // "%s and %s"
#define IDS_API_LONG 103     // 300 characters "L"
#define IDS_API_MISSING 104  // not in the table

#endif

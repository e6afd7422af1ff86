// GuidCommand.cpp - "korutil guid TEXT": parses a GUID text and prints its fields.
#include "tools/GuidText.h"
#include "tools/Korutil.h"

#include <korutil/KorFrame.h>

#include <cstdio>
#include <vector>

int RunGuid(const std::string& text) {
  // The library is given a zero-terminated char buffer of its own.
  std::vector<char> copy(text.begin(), text.end());
  copy.push_back('\0');
  GUID guid = {};
  if (!KorUtilStringToGUID(copy.data(), &guid))
    return ReportFailure("\"" + text + "\" is not a GUID: " + GuidRefusalReason(text));

  std::printf("%s\n", GuidToText(guid).c_str());
  // Data1 is printed as eight hex digits and Data2 and Data3 as four each, then Data4's eight
  // bytes one by one.
  std::printf("Data1: 0x%08X\n", static_cast<unsigned int>(guid.Data1));
  std::printf("Data2: 0x%04X\n", guid.Data2);
  std::printf("Data3: 0x%04X\n", guid.Data3);
  std::printf("Data4:");
  for (unsigned char byte : guid.Data4) std::printf(" %02X", byte);
  std::printf("\n");
  return KORUTIL_EXIT_OK;
}

// GuidText.h - the registry text form of a GUID, written and explained.
#ifndef KORUTIL_TOOLS_GUIDTEXT_H
#define KORUTIL_TOOLS_GUIDTEXT_H

#include <korutil/KorFrame.h>

#include <string>

// "{1A2B3C4D-5E6F-7081-92A3-B4C5D6E7F809}": upper-case digits, with braces.
std::string GuidToText(const GUID& guid);

// Why a text that KorUtilStringToGUID refused is not a GUID text, as one short sentence
// naming the first fault (length, a missing "-", a character that is not a digit).
std::string GuidRefusalReason(const std::string& text);

#endif

// GuidText.cpp - the registry text form of a GUID, written and explained.
#include "tools/GuidText.h"

#include <cctype>
#include <cstdio>

std::string GuidToText(const GUID& guid) {
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned int>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0],
                guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
                guid.Data4[6], guid.Data4[7]);
  return text;
}

std::string GuidRefusalReason(const std::string& text) {
  // Positions in messages count from 1 in the text as given, braces included.
  std::string body = text;
  size_t offset = 0;
  const bool opening = !body.empty() && body.front() == '{';
  const bool closing = !body.empty() && body.back() == '}';
  if (opening && closing && body.size() >= 2) {
    body = body.substr(1, body.size() - 2);
    offset = 1;
  } else if (opening) {
    return "it has an opening brace \"{\" but no closing brace \"}\"";
  } else if (closing) {
    return "it has a closing brace \"}\" but no opening brace \"{\"";
  }
  if (body.size() != 36) {
    return "it has " + std::to_string(body.size()) + " characters" +
           (offset ? " between the braces" : "") +
           "; a GUID has 36 (8-4-4-4-12 hexadecimal digits with dashes)";
  }
  for (size_t i = 0; i < body.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(body[i]);
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    const std::string where = "character " + std::to_string(i + offset + 1);
    if (dash && c != '-') return where + " should be \"-\"";
    if (!dash && !std::isxdigit(c)) {
      std::string shown = std::isprint(c) ? std::string("\"") + static_cast<char>(c) + "\""
                                          : std::string("a control character");
      return where + " (" + shown + ") is not a hexadecimal digit";
    }
  }
  return "it is not in the form {8-4-4-4-12} of hexadecimal digits";
}

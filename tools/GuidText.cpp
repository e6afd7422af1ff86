// GuidText.cpp - the registry text form of a GUID, written and explained.
#include "tools/GuidText.h"

#include <cctype>

std::string GuidToText(const GUID& guid) {
  // Written digit by digit: a catalogue's tree and JSON show one GUID a device, and a
  // formatted print of eleven fields costs more than the rest of the device's lines.
  static const char kHex[] = "0123456789ABCDEF";
  char text[38];
  char* at = text;
  const auto digits = [&at](unsigned long value, int count) {
    for (int k = count - 1; k >= 0; --k) *at++ = kHex[(value >> (4 * k)) & 15];
  };
  *at++ = '{';
  digits(static_cast<unsigned long>(guid.Data1) & 0xFFFFFFFFul, 8);
  *at++ = '-';
  digits(guid.Data2, 4);
  *at++ = '-';
  digits(guid.Data3, 4);
  *at++ = '-';
  digits(guid.Data4[0], 2);
  digits(guid.Data4[1], 2);
  *at++ = '-';
  for (int k = 2; k < 8; ++k) digits(guid.Data4[k], 2);
  *at++ = '}';
  return std::string(text, sizeof text);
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

// CatalogJsonText.cpp - a device catalogue from and to JSON text, with messages for people.
#include "tools/CatalogJsonText.h"

#include "tools/CatalogJson.h"

namespace {

// The line and column of byte `offset` of `text`, counted from 1.
std::string Place(const std::string& text, size_t offset) {
  size_t line = 1, column = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') ++line, column = 1;
    else ++column;
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Refuses text in an encoding other than UTF-8 by name; skips a UTF-8 byte order mark.
bool CheckEncoding(std::string& text, const std::string& source, std::string* error) {
  const auto starts = [&](const char* bytes, size_t n) {
    return text.size() >= n && text.compare(0, n, bytes, n) == 0;
  };
  if (starts("\xEF\xBB\xBF", 3)) {
    text.erase(0, 3);
    return true;
  }
  const bool utf32 = starts("\xFF\xFE\0\0", 4) || starts("\0\0\xFE\xFF", 4);
  const bool utf16 = !utf32 && (starts("\xFF\xFE", 2) || starts("\xFE\xFF", 2) ||
                                (text.size() >= 2 && (text[0] == '\0' || text[1] == '\0')));
  if (utf16 || utf32) {
    *error = source + " is " + (utf32 ? "UTF-32" : "UTF-16") +
             " text; JSON is read as UTF-8 (convert it, e.g. iconv -f " +
             (utf32 ? "UTF-32" : "UTF-16") + " -t UTF-8)";
    return false;
  }
  return true;
}

// Parses JSON, turning the JSON library's errors into one line with the place.
bool ParseJson(const std::string& text, const std::string& source, Json* json, std::string* error) {
  try {
    *json = Json::parse(text);
    return true;
  } catch (const Json::parse_error& bad) {
    std::string why = bad.what();
    const size_t tag = why.find("] ");
    if (why.compare(0, 1, "[") == 0 && tag != std::string::npos) why.erase(0, tag + 2);
    *error = source + " is not valid JSON: " + why;
  } catch (const Json::out_of_range& bad) {
    // A number beyond the range of a double: find it to name its place.
    std::string why = bad.what();
    const size_t open = why.find('\''), close = why.rfind('\'');
    std::string number;
    if (open != std::string::npos && close > open) number = why.substr(open + 1, close - open - 1);
    const size_t at = number.empty() ? std::string::npos : text.find(number);
    *error = source + " is not valid JSON: the number " + (number.empty() ? "" : number + " ") +
             (at == std::string::npos ? "" : "at " + Place(text, at) + " ") +
             "is beyond the range of a double";
  } catch (const Json::exception&) {
    *error = source + " is not valid JSON";
  }
  return false;
}

}  // namespace

bool TableFromJsonText(std::string text, const std::string& source, CodePage page,
                       DeviceTable& table, std::string* error) {
  if (!CheckEncoding(text, source, error)) return false;
  Json json;
  if (!ParseJson(text, source, &json, error)) return false;
  if (!TableFromJson(json, page, table, error)) {
    *error = source + ": " + *error;
    return false;
  }
  return true;
}

bool TableToJsonText(DeviceTable& table, CodePage page, std::string* text, std::string* error) {
  Json json;
  if (!TableToJson(table, page, &json, error)) return false;
  *text = json.dump(2) + "\n";
  return true;
}

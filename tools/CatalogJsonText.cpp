// CatalogJsonText.cpp - a device catalogue from JSON text of any source, with messages for people.
#include "tools/CatalogJsonText.h"

#include "tools/CatalogJson.h"

namespace {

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

// A refusal of the reader named by its source.
bool Refused(const std::string& source, std::string* error) {
  *error = source + (error->rfind("is not valid JSON", 0) == 0 ? " " : ": ") + *error;
  return false;
}

}  // namespace

bool TableFromJsonText(std::string text, const std::string& source, CodePage page,
                       DeviceTable& table, std::string* error) {
  if (!CheckEncoding(text, source, error)) return false;
  return TableFromJsonInPlace(text, page, table, error) || Refused(source, error);
}

bool CatalogImageFromJsonText(std::string text, const std::string& source, CodePage page,
                              std::string* image, std::string* error) {
  if (!CheckEncoding(text, source, error)) return false;
  return CatalogImageFromJsonInPlace(text, page, image, error) || Refused(source, error);
}

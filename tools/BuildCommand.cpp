// BuildCommand.cpp - "korutil build JSON -o FILE": a catalogue file from its JSON form.
#include "tools/CatalogFile.h"
#include "tools/CatalogJson.h"
#include "tools/CatalogLoad.h"
#include "tools/Korutil.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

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

}  // namespace

int RunBuild(const BuildOptions& options) {
  std::string text, error;
  if (!ReadInput(options.json, &text, &error)) return ReportFailure(error);
  const std::string source = InputName(options.json);
  if (!CheckEncoding(text, source, &error)) return ReportFailure(error);
  DeviceTable table;
  if (!TableFromJsonText(text, options.catalog.page, table, &error))
    return ReportFailure(source + (error.rfind("is not valid JSON", 0) == 0 ? " " : ": ") + error);

  // The form: as given, else the form of the file being replaced, else native and plain.
  CatalogForm form;
  const FormChoice& choice = options.catalog.form;
  if (options.output != "-" && (choice.swap < 0 || choice.encoded < 0)) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(std::filesystem::path(options.output), ec)) {
      DeviceTable old;
      std::string ignored;
      ReadCatalog(options.output, choice, old, &form, &ignored);
    }
  }
  if (choice.swap >= 0) form.swap = choice.swap == 1;
  if (choice.encoded >= 0) form.encoded = choice.encoded == 1;
  if (options.output == "-") return FinishOutput(CatalogBytes(table, form));
  if (!WriteCatalog(options.output, form, table, &error)) return ReportFailure(error);
  return KORUTIL_EXIT_OK;
}

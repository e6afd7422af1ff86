// BuildCommand.cpp - "korutil build JSON -o FILE": a catalogue file from its JSON form.
#include "tools/CatalogFile.h"
#include "tools/CatalogJson.h"
#include "tools/Korutil.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <system_error>

namespace {

bool ReadText(const std::string& path, std::string* text, std::string* error) {
  if (path == "-") {
    text->assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    return true;
  }
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::path(path), ec)) {
    *error = path + ": no such file";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = path + ": cannot open the file for reading";
    return false;
  }
  text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    *error = path + ": cannot read the file";
    return false;
  }
  return true;
}

}  // namespace

int RunBuild(const BuildOptions& options) {
  std::string text, error;
  if (!ReadText(options.json, &text, &error)) return ReportFailure(error);
  const std::string source = options.json == "-" ? "standard input" : options.json;
  Json json;
  // The JSON library reports syntax errors by exception; its message names line and column.
  try {
    json = Json::parse(text);
  } catch (const Json::parse_error& bad) {
    std::string why = bad.what();
    const size_t tag = why.find("] ");
    if (why.compare(0, 1, "[") == 0 && tag != std::string::npos) why.erase(0, tag + 2);
    return ReportFailure(source + " is not valid JSON: " + why);
  }
  DeviceTable table;
  if (!TableFromJson(json, table, &error)) return ReportFailure(source + ": " + error);
  if (!WriteCatalog(options.output, options.form, table, &error)) return ReportFailure(error);
  return KORUTIL_EXIT_OK;
}

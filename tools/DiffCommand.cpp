// DiffCommand.cpp - "korutil diff A B": the differences between two catalogues.
#include "tools/CatalogDiff.h"
#include "tools/CatalogJson.h"
#include "tools/CatalogLoad.h"
#include "tools/Korutil.h"

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

int RunDiff(const DiffOptions& options) {
  if (options.first == "-" && options.second == "-")
    return ReportFailure("only one of the two catalogues can come from standard input");
  DeviceTable first, second;
  CatalogForm form;
  std::string error;
  if (!ReadCatalogShown(options.first, options.catalog.form, first, &form, &error) ||
      !ReadCatalogShown(options.second, options.catalog.form, second, &form, &error))
    return ReportFailure(error);
  const std::vector<CatalogChange> changes = DiffCatalogs(first, second, options.catalog.page);
  const int code = changes.empty() ? KORUTIL_EXIT_OK : KORUTIL_EXIT_FAILED;
  std::string out;
  if (options.json) {
    // Printable texts are UTF-8 with escapes, so they are valid JSON strings.
    Json list = Json::array();
    for (const CatalogChange& change : changes) {
      Json item;
      item["path"] = change.path;
      item["change"] = change.change;
      item["old"] = change.before;
      item["new"] = change.after;
      list.push_back(item);
    }
    out = list.dump(2) + "\n";
  } else {
    for (const CatalogChange& change : changes) out += ChangeLine(change) + "\n";
  }
  return FinishOutput(out, code);
}

// DiffCommand.cpp - "korutil diff A B": the differences between two catalogues.
#include "tools/CatalogDiff.h"
#include "tools/CatalogLoad.h"
#include "tools/JsonText.h"
#include "tools/Korutil.h"

namespace {

// The changes as a JSON list of {"path", "change", "old", "new"}, streamed to standard output
// in the layout of show --json. Printable texts are UTF-8 with escapes, so they are valid
// JSON strings.
int WriteChangesJson(const std::vector<CatalogChange>& changes, int code) {
  OutputPieces out;
  const TextSink sink = [&out](const char* data, size_t size) { return out.Put(data, size); };
  std::string piece;
  JsonText json(piece, &sink);
  json.Open('[');
  for (const CatalogChange& change : changes) {
    json.Item();
    json.Open('{');
    json.Key("path");
    json.String(change.path);
    json.Key("change");
    json.String(change.change);
    json.Key("old");
    json.String(change.before);
    json.Key("new");
    json.String(change.after);
    json.Close('}');
  }
  json.Close(']');
  json.Put('\n');
  json.Flush();
  return out.Finish(code);
}

}  // namespace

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
  if (options.json) return WriteChangesJson(changes, code);
  std::string out;
  for (const CatalogChange& change : changes) out += ChangeLine(change) + "\n";
  return FinishOutput(out, code);
}

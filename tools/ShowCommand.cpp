// ShowCommand.cpp - "korutil show FILE": a stored catalogue as a tree or as JSON.
#include "tools/CatalogJson.h"
#include "tools/CatalogLoad.h"
#include "tools/CatalogTree.h"
#include "tools/Korutil.h"

int RunShow(const ShowOptions& options) {
  DeviceTable table;
  CatalogForm form;
  std::string error;
  if (!ReadCatalogShown(options.file, options.catalog.form, table, &form, &error))
    return ReportFailure(error);
  if (!options.json) return FinishOutput(TableTree(table, 0, options.catalog.page));
  OutputPieces out;
  const TextSink sink = [&out](const char* data, size_t size) { return out.Put(data, size); };
  if (!TableToJson(table, options.catalog.page, sink, &error) && !error.empty())
    return ReportFailure(InputName(options.file) + ": " + error);
  return out.Finish();
}

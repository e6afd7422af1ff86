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
  // Either form is written to standard output piece by piece as it is made; a failed write
  // stops it and is reported by Finish.
  OutputPieces out;
  const TextSink sink = [&out](const char* data, size_t size) { return out.Put(data, size); };
  if (!options.json) {
    TableTree(table, 0, options.catalog.page, sink);
    return out.Finish();
  }
  if (!TableToJson(table, options.catalog.page, sink, &error) && !error.empty())
    return ReportFailure(InputName(options.file) + ": " + error);
  return out.Finish();
}

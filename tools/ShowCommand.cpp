// ShowCommand.cpp - "korutil show FILE": a stored catalogue as a tree or as JSON.
#include "tools/CatalogFile.h"
#include "tools/CatalogJson.h"
#include "tools/CatalogTree.h"
#include "tools/Korutil.h"

#include <cstdio>

int RunShow(const ShowOptions& options) {
  DeviceTable table;
  std::string error;
  if (!ReadCatalog(options.file, options.form, table, &error)) return ReportFailure(error);
  const std::string text = options.json ? TableToJson(table).dump(2) + "\n" : TableTree(table, 0);
  std::fwrite(text.data(), 1, text.size(), stdout);
  return KORUTIL_EXIT_OK;
}

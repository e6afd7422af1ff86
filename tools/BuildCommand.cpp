// BuildCommand.cpp - "korutil build JSON -o FILE": a catalogue file from its JSON form.
#include "tools/CatalogFile.h"
#include "tools/CatalogJsonText.h"
#include "tools/CatalogLoad.h"
#include "tools/Korutil.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

int RunBuild(const BuildOptions& options) {
  std::string text, error;
  if (!ReadInputShown(options.json, &text, &error)) return ReportFailure(error);
  std::string image;
  if (!CatalogImageFromJsonText(std::move(text), InputName(options.json), options.catalog.page,
                                &image, &error))
    return ReportFailure(error);

  // The form: as given, else the form of the file being replaced, else native and plain.
  CatalogForm form;
  const FormChoice& choice = options.catalog.form;
  if (options.output != "-" && (choice.swap < 0 || choice.encoded < 0)) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(std::filesystem::path(options.output), ec)) {
      DeviceTable old;
      std::string ignored;
      ReadCatalogShown(options.output, choice, old, &form, &ignored);
    }
  }
  if (choice.swap >= 0) form.swap = choice.swap == 1;
  if (choice.encoded >= 0) form.encoded = choice.encoded == 1;
  std::string bytes;
  if (!StoredImageBytes(options.output, form, std::move(image), &bytes, &error))
    return ReportFailure(error);
  if (options.output == "-") return FinishOutput(bytes);
  if (!WriteCatalogBytes(options.output, bytes, &error)) return ReportFailure(error);
  return KORUTIL_EXIT_OK;
}

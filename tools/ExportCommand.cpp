// ExportCommand.cpp - "korutil export FILE --csv|--tsv": one row per parameter.
#include "tools/CatalogLoad.h"
#include "tools/CatalogPath.h"
#include "tools/GuidText.h"
#include "tools/Korutil.h"
#include "tools/ParameterValue.h"

#include <cstdio>
#include <fstream>

namespace {

// A field as UTF-8 text: comma-separated fields are quoted when they hold a comma, a quote
// or a line break (quotes doubled); tab-separated fields escape tab, line breaks and the
// backslash, since the format has no quoting.
std::string Field(const char* bytes, CodePage page, bool tsv) {
  std::string text, why;
  // A null text is taken as empty. A text that does not convert, which only utf8 can cause, falls
  // back to its escaped Printable form so that the row still comes out.
  if (!BytesToUtf8(bytes ? bytes : "", page, &text, &why)) text = Printable(bytes, page);
  if (tsv) {
    std::string escaped;
    for (char c : text) {
      // Escaping works on the converted UTF-8, so multibyte characters pass untouched. Doubling
      // the backslash keeps a literal "\t" in a text apart from an escaped tab.
      if (c == '\t')
        escaped += "\\t";
      else if (c == '\n')
        escaped += "\\n";
      else if (c == '\r')
        escaped += "\\r";
      else if (c == '\\')
        escaped += "\\\\";
      else
        escaped += c;
    }
    return escaped;
  }
  // Fields are quoted only when needed: a"b becomes "a""b", and a plain word stays bare.
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

}  // namespace

int RunExport(const ExportOptions& options) {
  DeviceTable table;
  CatalogForm form;
  std::string error;
  if (!ReadCatalogShown(options.file, options.catalog.form, table, &form, &error))
    return ReportFailure(error);
  const CodePage page = options.catalog.page;
  const bool tsv = options.tsv;
  const char separator = tsv ? '\t' : ',';
  std::string out;
  const char* const heads[] = {"path", "device",    "project", "instance", "guid",
                               "id",   "parameter", "type",    "value",    "comment"};
  for (const char* head : heads) out += std::string(head) + separator;
  // Each head is followed by the separator, and the last separator is overwritten with the line
  // end; rows below end the same way.
  out.back() = '\n';
  // One row is written for each parameter of each visited device, so a device with no parameters
  // gives no row.
  VisitDevices(table, page, [&](DeviceDescription& device, const std::string& path, int) {
    for (unsigned long i = 0; i < device.GetCount(); ++i) {
      ParameterDesc& desc = *device.GetParameter(i);
      Parameter* parameter = desc.GetParameter();
      const int type = desc.GetType();
      std::string typeText = TypeName(type);
      // A type code with no name appears as the bare number.
      if (typeText.empty()) typeText = std::to_string(type);
      // The parameter name is made printable, so fullPath is UTF-8 and can go to Field as Utf8
      // below.
      const std::string fullPath =
          path + "/" + Printable(desc.GetName() ? desc.GetName() : "", page);
      // A device without a GUID leaves the field empty. The GUID and id texts are written
      // directly, not through Field.
      const std::string guid = device.HasGUID() ? GuidToText(device.GetGUID()) : "";
      const std::string fields[] = {
          Field(fullPath.c_str(), CodePage::Utf8, tsv),
          Field(device.GetName(), page, tsv),
          Field(device.GetProjectName(), page, tsv),
          Field(device.GetInstanceName(), page, tsv),
          guid,
          std::to_string(desc.GetId()),
          Field(desc.GetName(), page, tsv),
          typeText,
          parameter ? Field(parameter->GetValueText(), page, tsv) : std::string(),
          Field(desc.GetComment(), page, tsv)};
      for (const std::string& field : fields) out += field + separator;
      out.back() = '\n';
    }
  });
  // With no output path, or with "-", the text goes to standard output.
  if (options.output.empty() || options.output == "-") return FinishOutput(out);
  // Binary mode writes the \n line ends unchanged, and trunc replaces an existing file.
  std::ofstream file(options.output, std::ios::binary | std::ios::trunc);
  file.write(out.data(), static_cast<std::streamsize>(out.size()));
  file.close();
  // The check comes after close, so a failed final flush is caught too.
  if (!file) return ReportFailure(options.output + ": cannot write it");
  return KORUTIL_EXIT_OK;
}

// ParameterCommands.cpp - "korutil get" and "korutil set": parameters of a stored catalogue
// named by path.
#include "tools/CatalogFile.h"
#include "tools/CatalogLoad.h"
#include "tools/CatalogPath.h"
#include "tools/Korutil.h"
#include "tools/ValueText.h"

#include <cstdio>
#include <memory>
#include <sstream>
#include <vector>

namespace {

// The path that the words after FILE name: PATH, or the old form DEVICE PARAM with the
// --project and --instance options. Texts are converted to catalogue bytes. False after
// reporting.
bool TargetPath(const GetOptions& options, const std::string& device, const std::string& parameter,
                CatalogPath* path) {
  const CodePage page = options.catalog.page;
  std::string error;
  if (device.empty()) {
    std::string bytes;
    if (!CommandLineText(parameter, page, "the path", &bytes)) return false;
    if (!ParseCatalogPath(bytes, path, &error)) {
      ReportFailure(error);
      return false;
    }
    return true;
  }
  DeviceStep step;
  if (!CommandLineText(device, page, "the device name", &step.name) ||
      !CommandLineText(options.project, page, "the project name", &step.project) ||
      !CommandLineText(options.instance, page, "the instance name", &step.instance))
    return false;
  step.hasProject = options.hasProject;
  step.hasInstance = options.hasInstance;
  *path = CatalogPath();
  path->devices.push_back(step);
  return CommandLineText(parameter, page, "the parameter name", &path->parameter);
}

// One assignment of a set: where, what, and where it came from for messages.
struct Assignment {
  CatalogPath path;
  std::string value;   // catalogue bytes
  std::string source;  // "" from the command line, else "FILE:LINE: "
  FoundParameter found;
  ValueEdit edit;
};

// "PATH=VALUE" split at its first "=". False after reporting.
bool ReadAssignment(const GetOptions& options, const std::string& text, const std::string& source,
                    Assignment* assignment) {
  const size_t equals = text.find('=');
  if (equals == std::string::npos) {
    ReportFailure(source + "\"" + text + "\" is not an assignment PATH=VALUE");
    return false;
  }
  assignment->source = source;
  return TargetPath(options, "", text.substr(0, equals), &assignment->path) &&
         CommandLineText(text.substr(equals + 1), options.catalog.page, "the value",
                         &assignment->value);
}

bool ReadAssignmentList(const SetOptions& options, std::vector<Assignment>* list) {
  std::string text, error;
  if (!ReadInputShown(options.from, &text, &error)) {
    ReportFailure(error);
    return false;
  }
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    Assignment assignment;
    if (!ReadAssignment(options.target, line.substr(first),
                        InputName(options.from) + ":" + std::to_string(number) + ": ", &assignment))
      return false;
    list->push_back(assignment);
  }
  return true;
}

// The stored value's text as a line shows it.
std::string ValueShown(Parameter& parameter, CodePage page) {
  const char* text = parameter.GetValueText();
  return Printable(text ? text : "", page);
}

}  // namespace

int RunGet(const GetOptions& options) {
  CatalogPath path;
  const bool old = options.words.size() == 2;
  if (!TargetPath(options, old ? options.words[0] : "", options.words.back(), &path))
    return KORUTIL_EXIT_FAILED;
  DeviceTable table;
  CatalogForm form;
  std::string error;
  if (!ReadCatalogShown(options.file, options.catalog.form, table, &form, &error))
    return ReportFailure(error);
  FoundParameter found;
  if (!FindParameter(table, path, options.catalog.page, &found, &error))
    return ReportFailure(InputName(options.file) + ": " + error);
  Parameter* parameter = found.desc->GetParameter();
  if (!parameter) return ReportFailure(found.path + " holds nothing");
  return FinishOutput(ValueShown(*parameter, options.catalog.page) + "\n");
}

int RunSet(const SetOptions& options) {
  const GetOptions& target = options.target;
  const CodePage page = target.catalog.page;
  std::vector<Assignment> list;
  const std::vector<std::string>& words = target.words;
  if (!options.from.empty() && !ReadAssignmentList(options, &list)) return KORUTIL_EXIT_FAILED;
  if (!words.empty() && words[0].find('=') == std::string::npos) {
    // The old form DEVICE PARAM VALUE.
    if (words.size() != 3)
      return ReportFailure("give PATH=VALUE assignments, or DEVICE PARAM VALUE");
    Assignment assignment;
    if (!TargetPath(target, words[0], words[1], &assignment.path) ||
        !CommandLineText(words[2], page, "the value", &assignment.value))
      return KORUTIL_EXIT_FAILED;
    list.push_back(assignment);
  } else {
    for (const std::string& word : words) {
      Assignment assignment;
      if (!ReadAssignment(target, word, "", &assignment)) return KORUTIL_EXIT_FAILED;
      list.push_back(assignment);
    }
  }
  if (list.empty()) return ReportFailure(InputName(options.from) + " holds no assignments");

  // Held from reading the file to replacing it: another set on the same file waits, then
  // reads this one's result. A file that cannot be opened is reported by the read.
  std::unique_ptr<CatalogLock> lock;
  if (target.file != "-") lock.reset(new CatalogLock(target.file));
  DeviceTable table;
  CatalogForm form;
  std::string error;
  if (!ReadCatalogShown(target.file, target.catalog.form, table, &form, &error))
    return ReportFailure(error);

  // Every assignment is checked before anything changes; one refusal writes nothing.
  bool refused = false;
  for (Assignment& a : list) {
    if (!FindParameter(table, a.path, page, &a.found, &error)) {
      ReportFailure(a.source + InputName(target.file) + ": " + error);
      refused = true;
      continue;
    }
    Parameter* parameter = a.found.desc->GetParameter();
    if (!parameter) {
      ReportFailure(a.source + a.found.path + " holds nothing");
      refused = true;
    } else if (parameter->GetType() == PT_DEVICETABLE) {
      ReportFailure(a.source + a.found.path +
                    " is a device table; its selection is not stored in the file");
      refused = true;
    } else if (!PrepareValue(*parameter, a.value, options.clamp, &a.edit, &error)) {
      ReportFailure(a.source + a.found.path + ": " + error);
      refused = true;
    }
  }
  if (refused)
    return list.size() == 1
               ? KORUTIL_EXIT_FAILED
               : ReportFailure("nothing was changed; " + InputName(target.file) + " is as it was");

  std::string shown;
  for (Assignment& a : list) {
    Parameter* parameter = a.found.desc->GetParameter();
    std::vector<char> text(a.edit.libraryText.begin(), a.edit.libraryText.end());
    text.push_back('\0');
    parameter->SetValue(text.data());
    if (!a.edit.limited.empty())
      ReportFailure(a.source + a.found.path + ": " + Printable(a.edit.limited, page));
  }
  // Shown after all are stored, so a parameter set twice shows its last value.
  for (Assignment& a : list) {
    const std::string value = ValueShown(*a.found.desc->GetParameter(), page);
    shown += (list.size() == 1 ? value : a.found.path + "=" + value) + "\n";
  }
  if (target.file == "-") {
    // The catalogue goes to standard output; the values as stored to standard error.
    std::fputs(shown.c_str(), stderr);
    return FinishOutput(CatalogBytes(table, form));
  }
  if (!lock->Held())
    return ReportFailure(target.file + ": cannot lock the file (" + lock->Reason() + ")");
  if (!WriteCatalog(target.file, form, table, &error)) return ReportFailure(error);
  return FinishOutput(shown);
}

// CatalogPath.cpp - naming a device or a parameter of a catalogue by a path.
#include "tools/CatalogPath.h"

#include <cctype>
#include <cstdlib>

namespace {

// A null stored name counts as empty. Bytes are compared after std::tolower, so "PUMP" equals
// "pump", and the names are equal only when both end at the same index: "Pump" against "Pumps"
// stops with s at its terminator and i at 4, so it is false.
bool SameName(const char* stored, const std::string& wanted) {
  const char* s = stored ? stored : "";
  size_t i = 0;
  for (; s[i] && i < wanted.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) !=
        std::tolower(static_cast<unsigned char>(wanted[i])))
      return false;
  return !s[i] && i == wanted.size();
}

// Project and instance are compared only when the step gives them, so a bare "Pump" matches every
// Pump whatever its project or instance.
bool Matches(DeviceDescription& device, const DeviceStep& step) {
  return SameName(device.GetName(), step.name) &&
         (!step.hasProject || SameName(device.GetProjectName(), step.project)) &&
         (!step.hasInstance || SameName(device.GetInstanceName(), step.instance));
}

std::string Text(const char* bytes, CodePage page) { return Printable(bytes ? bytes : "", page); }

// "A, B, C" of up to `most` texts, "..." after them when there are more.
std::string Listing(const std::vector<std::string>& items, size_t most = 8) {
  std::string list;
  for (size_t i = 0; i < items.size() && i < most; ++i) list += (i ? ", " : "") + items[i];
  if (items.size() > most) list += ", ... (" + std::to_string(items.size()) + " in all)";
  return list;
}

struct Candidate {
  DeviceDescription* device;
  std::string path;
};

ParameterDeviceTable* TableOf(ParameterDesc* desc) {
  return desc ? dynamic_cast<ParameterDeviceTable*>(desc->GetParameter()) : nullptr;
}

// Each device is reported before its nested tables are walked, with the prefix growing by
// "Label/TableName/" per level; past depth 64 a table is skipped whole.
void Visit(DeviceTable& table, CodePage page, const std::string& prefix, int depth,
           const std::function<void(DeviceDescription&, const std::string&, int)>& visit) {
  if (depth > 64) return;  // loaded tables nest far less deep
  for (unsigned long i = 0; i < table.GetCount(); ++i) {
    DeviceDescription& device = *table.GetDevice(i);
    // For example, a Sensor with instance S-2 in the table Sensors of Pump[P-101] gets
    // "Pump[P-101]/Sensors/Sensor[S-2]".
    const std::string path = prefix + DeviceLabel(device, page);
    visit(device, path, depth);
    for (unsigned long k = 0; k < device.GetCount(); ++k) {
      ParameterDesc* desc = device.GetParameter(k);
      if (ParameterDeviceTable* nested = TableOf(desc))
        Visit(*nested->GetDeviceTable(), page, path + "/" + Text(desc->GetName(), page) + "/",
              depth + 1, visit);
    }
  }
}

// Rebuilds the step as the user wrote it, for messages: name Pump, project Plant1, instance P-101
// gives "Pump[Plant1:P-101]"; instance alone gives "Pump[P-101]".
std::string StepText(const DeviceStep& step) {
  std::string text = step.name;
  if (step.hasProject || step.hasInstance)
    text += "[" + (step.hasProject ? step.project + ":" : std::string()) + step.instance + "]";
  return text;
}

}  // namespace

std::string DeviceLabel(DeviceDescription& device, CodePage page) {
  std::string label = Text(device.GetName(), page);
  const std::string project = Text(device.GetProjectName(), page);
  const std::string instance = Text(device.GetInstanceName(), page);
  // With a project the instance is written even when empty, giving "Pump[Plant1:]".
  if (!project.empty()) return label + "[" + project + ":" + instance + "]";
  if (!instance.empty()) return label + "[" + instance + "]";
  return label;
}

void VisitDevices(DeviceTable& table, CodePage page,
                  const std::function<void(DeviceDescription&, const std::string&, int)>& visit) {
  Visit(table, page, "", 0, visit);
}

bool ParseCatalogPath(const std::string& text, CatalogPath* path, std::string* error) {
  *path = CatalogPath();
  std::vector<std::string> parts;
  size_t start = 0;
  int depth = 0;  // inside [ ]
  // Runs one past the end so the last part is pushed; slashes inside brackets do not split, so
  // "Pump[a/b]/Speed" gives "Pump[a/b]" and "Speed".
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] == '[') ++depth;
    if (i < text.size() && text[i] == ']') --depth;
    if (i == text.size() || (text[i] == '/' && depth == 0)) {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  const std::string form =
      " (DEVICE/PARAMETER, DEVICE[INSTANCE]/..., DEVICE[PROJECT:INSTANCE]/..., "
      "DEVICE/TABLE/DEVICE/PARAMETER, or #ID for a parameter's id)";
  // Parts alternate device, table, device, ..., parameter, so n devices make 2n parts:
  // "Pump/Speed" has 2 and "Pump/Sensors/Sensor/Enabled" has 4, while "Pump/Sensors/Speed" with 3
  // is refused.
  if (parts.size() < 2 || parts.size() % 2 != 0) {
    *error = "\"" + text + "\" is not a parameter path" + form;
    return false;
  }
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    const std::string& part = parts[i];
    DeviceStep step;
    const size_t open = part.find('[');
    if (open == std::string::npos) {
      step.name = part;
    } else {
      // The bracket must close the part and be the only one, so "Pump[P]x" and "Pump[a[b]" are
      // refused; inside is what lies between the first '[' and the final ']'.
      if (part.back() != ']' || part.find('[', open + 1) != std::string::npos) {
        *error = "\"" + part + "\" in \"" + text + "\" is not a device" + form;
        return false;
      }
      step.name = part.substr(0, open);
      const std::string inside = part.substr(open + 1, part.size() - open - 2);
      const size_t colon = inside.find(':');
      if (colon == std::string::npos) {
        step.instance = inside;
        step.hasInstance = true;
      } else {
        step.project = inside.substr(0, colon);
        step.instance = inside.substr(colon + 1);
        step.hasProject = true;
        // "Pump[Plant1:]" gives a project and no instance, so only the project is compared.
        step.hasInstance = !step.instance.empty();
      }
    }
    if (step.name.empty()) {
      *error = "\"" + text + "\" names a device without a name" + form;
      return false;
    }
    path->devices.push_back(step);
    // Every device step but the last is followed by the table that holds the next one.
    if (i + 2 < parts.size()) path->tables.push_back(parts[i + 1]);
  }
  path->parameter = parts.back();
  // A bare "#" carries no id, so it counts as no parameter.
  if (path->parameter.empty() || path->parameter == "#") {
    *error = "\"" + text + "\" names no parameter" + form;
    return false;
  }
  return true;
}

bool FindParameter(DeviceTable& table, const CatalogPath& path, CodePage page,
                   FoundParameter* found, std::string* error) {
  // The first device anywhere in the catalogue.
  std::vector<Candidate> candidates;
  // Every depth is searched for the first step, and every match is kept with its full path, since
  // later steps may narrow them down.
  VisitDevices(table, page, [&](DeviceDescription& device, const std::string& where, int) {
    if (Matches(device, path.devices[0])) candidates.push_back({&device, where});
  });
  std::string wanted = StepText(path.devices[0]);
  if (candidates.empty()) {
    std::vector<std::string> names;
    VisitDevices(table, page, [&](DeviceDescription&, const std::string& where, int) {
      names.push_back(where);
    });
    *error = "no device " + wanted +
             (names.empty() ? std::string(" (the catalogue holds no devices)")
                            : " (devices: " + Listing(names) + ")");
    return false;
  }
  // Then through the named tables.
  for (size_t i = 0; i < path.tables.size(); ++i) {
    std::vector<Candidate> next;
    // Each step keeps, from each candidate, the devices matching the next step inside any of its
    // device-table parameters that have the named table's name; several candidates or tables can
    // each add matches.
    for (const Candidate& c : candidates) {
      for (unsigned long k = 0; k < c.device->GetCount(); ++k) {
        ParameterDesc* desc = c.device->GetParameter(k);
        ParameterDeviceTable* nested = TableOf(desc);
        if (!nested || !SameName(desc->GetName(), path.tables[i])) continue;
        DeviceTable& inner = *nested->GetDeviceTable();
        for (unsigned long d = 0; d < inner.GetCount(); ++d)
          if (Matches(*inner.GetDevice(d), path.devices[i + 1]))
            next.push_back({inner.GetDevice(d), c.path + "/" + Text(desc->GetName(), page) + "/" +
                                                    DeviceLabel(*inner.GetDevice(d), page)});
      }
    }
    wanted += "/" + path.tables[i] + "/" + StepText(path.devices[i + 1]);
    if (next.empty()) {
      *error = "no device " + wanted + " (no device-table parameter \"" + path.tables[i] +
               "\" holds a device " + StepText(path.devices[i + 1]) + ")";
      return false;
    }
    candidates.swap(next);
  }
  // Ambiguity is judged only after all steps, so a first name found at several depths is fine when
  // the tables after it leave one device.
  if (candidates.size() > 1) {
    std::vector<std::string> paths;
    for (const Candidate& c : candidates) paths.push_back(c.path);
    *error = "the name " + wanted + " matches " + std::to_string(candidates.size()) +
             " devices: " + Listing(paths, 12) + "; name one with [INSTANCE] or [PROJECT:INSTANCE]";
    return false;
  }

  // The parameter: by "#id", by name, else (the old form) by an id written alone.
  DeviceDescription& device = *candidates[0].device;
  const std::string& key = path.parameter;
  std::vector<ParameterDesc*> matches;
  // Collects every parameter with that id, so a device whose parameters share an id yields an
  // ambiguity error rather than the first of them.
  auto byId = [&](const std::string& digits) {
    char* end = nullptr;
    const long long id = std::strtoll(digits.c_str(), &end, 10);
    if (digits.empty() || *end != '\0' || id < -2147483648LL || id > 2147483647LL) return;
    for (unsigned long k = 0; k < device.GetCount(); ++k)
      if (device.GetParameter(k)->GetId() == static_cast<long>(id))
        matches.push_back(device.GetParameter(k));
  };
  // ParseCatalogPath never leaves the parameter empty, which key[0] relies on.
  if (key[0] == '#') {
    byId(key.substr(1));
  } else {
    for (unsigned long k = 0; k < device.GetCount(); ++k)
      if (SameName(device.GetParameter(k)->GetName(), key))
        matches.push_back(device.GetParameter(k));
    // The id is tried only when no name matched, so a parameter named "3" wins over one whose id
    // is 3.
    if (matches.empty()) byId(key);
  }
  if (matches.size() == 1) {
    found->device = &device;
    found->desc = matches[0];
    found->path = candidates[0].path + "/" + Text(matches[0]->GetName(), page);
    return true;
  }
  std::vector<std::string> names;
  const std::vector<ParameterDesc*>* list = &matches;
  std::vector<ParameterDesc*> all;
  // With several matches the error lists those; with none it lists all the device's parameters,
  // each as "Name (#id)".
  if (matches.empty()) {
    for (unsigned long k = 0; k < device.GetCount(); ++k) all.push_back(device.GetParameter(k));
    list = &all;
  }
  for (ParameterDesc* desc : *list)
    names.push_back(Text(desc->GetName(), page) + " (#" + std::to_string(desc->GetId()) + ")");
  if (matches.empty())
    *error = candidates[0].path + " has no parameter \"" + key + "\"" +
             (names.empty() ? std::string(" (it has no parameters)")
                            : " (parameters: " + Listing(names) + ")");
  else
    *error = "\"" + key + "\" matches " + std::to_string(matches.size()) + " parameters of " +
             candidates[0].path + ": " + Listing(names);
  return false;
}

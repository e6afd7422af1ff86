// PyDevice.cpp - korutil.Device, its parameters (korutil.Parameters) and tables of devices
// (korutil.Devices).
#include "python/PyTree.h"

#include "tools/CatalogPath.h"
#include "tools/GuidText.h"

#include <korutil/KorFrame.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The parameters of one device, a list-like view.
struct ParametersRef {
  // Shares ownership of the tree that holds the device, so the raw device pointer below stays
  // valid while this view exists.
  TreeRef tree;
  DeviceDescription* device;
};

// A text setter of a device: None makes the text absent.
template <void (DeviceDescription::*Set)(char*)>
void SetText(const DeviceRef& r, const py::object& value, const char* what) {
  // The buffer is built even for None, but then nullptr is passed, which makes the text absent
  // rather than empty.
  std::vector<char> text = TextBuffer(OptionalText(value, r.tree->page, what));
  (r.device->*Set)(value.is_none() ? nullptr : text.data());
}

unsigned long Word(const py::handle& value, const char* what) {
  // bool is a subclass of int in Python, so it is refused explicitly; True never becomes 1.
  if (!py::isinstance<py::int_>(value) || py::isinstance<py::bool_>(value))
    throw py::type_error(std::string(what) + " must be an int");
  const long long number = value.cast<long long>();
  // The word must fit 0..4294967295: -1 and 4294967296 both raise ValueError naming the number.
  if (number < 0 || number > UINT32_MAX)
    throw py::value_error(std::string(what) + " is a 32-bit word (0..4294967295), not " +
                          std::to_string(number));
  return static_cast<unsigned long>(number);
}

// Returns None when the device has no GUID. Otherwise the 16 in-memory bytes of the GUID struct
// are handed to uuid.UUID as bytes_le, whose little-endian first three fields match that layout on
// Windows.
py::object GuidToPython(DeviceDescription& device) {
  if (!device.HasGUID()) return py::none();
  GUID& guid = device.GetGUID();
  unsigned char bytes[16];
  std::memcpy(bytes, &guid, 16);
  return py::module_::import("uuid").attr("UUID")(
      py::arg("bytes_le") = py::bytes(reinterpret_cast<const char*>(bytes), 16));
}

// A uuid.UUID, its text ("{...}" or without braces), or None for no GUID.
GUID GuidFromPython(const py::handle& value) {
  GUID guid = {};
  // None returns the zero-initialised GUID, which every caller stores with SetGUID.
  if (value.is_none()) return guid;
  py::object uuid = py::module_::import("uuid").attr("UUID");
  py::bytes bytes;
  if (py::isinstance(value, uuid)) {
    // bytes_le is the inverse of the conversion in GuidToPython, so reading a GUID back returns an
    // equal UUID.
    bytes = value.attr("bytes_le");
  } else if (py::isinstance<py::str>(value)) {
    const std::string text = value.cast<std::string>();
    // Braces are added when the text lacks them: "0A1B...-..." is parsed as "{0A1B...-...}". The
    // copy is needed because KorUtilStringToGUID takes a writable char*.
    std::vector<char> copy = TextBuffer(text.size() && text[0] != '{' ? "{" + text + "}" : text);
    if (!KorUtilStringToGUID(copy.data(), &guid))
      throw py::value_error("\"" + text + "\" is not a GUID: " + GuidRefusalReason(text));
    return guid;
  } else {
    throw py::type_error("a GUID is a uuid.UUID, its text or None");
  }
  const std::string raw = bytes;
  // bytes_le of a uuid.UUID is always 16 bytes, matching sizeof(GUID).
  std::memcpy(&guid, raw.data(), 16);
  return guid;
}

// Fills a device that has not joined a table yet. Each step can raise, and a refusal only discards
// the local device.
void FillDevice(DeviceDescription& device, CodePage page, const py::object& info,
                const py::object& guid, const py::object& flags, const py::object& address,
                const py::object& dwords) {
  std::vector<char> text = TextBuffer(OptionalText(info, page, "the info text"));
  // The info text is set only when given; the GUID, flags, address and DWORD count are always
  // written.
  if (!info.is_none()) device.SetInfoText(text.data());
  GUID id = GuidFromPython(guid);
  device.SetGUID(id);
  // Every bit is passed with 0 first, then the checked word with 1, the same pair the flags
  // property setter uses.
  device.SetFlags(0xFFFFFFFFul, 0);
  device.SetFlags(Word(flags, "flags"), 1);
  device.SetAddress(Word(address, "the address"));
  device.SetNumOfDWords(Word(dwords, "the DWORD count"));
}

// Builds the device locally, fills and checks it, then adds it to the table. Any argument refused
// along the way leaves the table unchanged.
DeviceRef AddDevice(const TableRef& r, const py::object& name, const py::object& project,
                    const py::object& instance, const py::object& info, const py::object& guid,
                    const py::object& flags, const py::object& address, const py::object& dwords) {
  const CodePage page = r.tree->page;
  std::vector<char> n = TextBuffer(OptionalText(name, page, "the name"));
  std::vector<char> p = TextBuffer(OptionalText(project, page, "the project name"));
  std::vector<char> i = TextBuffer(OptionalText(instance, page, "the instance name"));
  // A None name, project or instance is passed as nullptr, not as an empty text.
  DeviceDescription device(name.is_none() ? nullptr : n.data(),
                           project.is_none() ? nullptr : p.data(),
                           instance.is_none() ? nullptr : i.data());
  FillDevice(device, page, info, guid, flags, address, dwords);
  // The returned reference points at the table's stored entry, read back by index, not at the
  // local device, which is destroyed on return.
  const unsigned long index = r.table->AddDevice(&device);
  DeviceDescription* stored = r.table->GetDevice(index);
  // A null entry at the returned index is treated as an allocation failure.
  if (!stored) throw std::bad_alloc();
  return DeviceRef{r.tree, stored};
}

// Python-style index: with count 3, -1 becomes 2 and -3 becomes 0, while -4 or 3 raise IndexError.
unsigned long Index(long long index, unsigned long count) {
  if (index < 0) index += count;
  if (index < 0 || index >= static_cast<long long>(count))
    throw py::index_error("device index out of range");
  return static_cast<unsigned long>(index);
}

// Names are compared as the library compares them, ignoring the case of ASCII letters.
bool SameName(const char* own, const std::string& name) {
  const std::string text = own ? own : "";
  if (text.size() != name.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char a = static_cast<unsigned char>(text[i]),
                        b = static_cast<unsigned char>(name[i]);
    if ((a < 128 ? std::tolower(a) : a) != (b < 128 ? std::tolower(b) : b)) return false;
  }
  return true;
}

// The one device of the table with this name; LookupError when several have it.
DeviceDescription* DeviceNamed(const TableRef& r, const std::string& utf8) {
  // The Python name is converted to the catalogue's code page first, so it is compared in the same
  // encoding as the stored names.
  const std::string name = TextFromPython(py::str(utf8), r.tree->page, "the device name");
  std::vector<DeviceDescription*> found;
  for (unsigned long i = 0; i < r.table->GetCount(); ++i) {
    DeviceDescription* device = r.table->GetDevice(i);
    // The whole table is scanned rather than stopping at the first match, so that duplicates can
    // be detected.
    if (SameName(device->GetName(), name)) found.push_back(device);
  }
  // No match raises KeyError with the name as the caller gave it.
  if (found.empty()) throw py::key_error(utf8);
  // Several matches raise LookupError listing each device's label, e.g. "Pump[P-101],
  // Pump[P-102]".
  if (found.size() > 1) {
    std::string list;
    for (DeviceDescription* device : found)
      list += (list.empty() ? "" : ", ") + DeviceLabel(*device, r.tree->page);
    RaiseLookupError("\"" + utf8 + "\" names " + std::to_string(found.size()) +
                     " devices: " + list);
  }
  return found[0];
}

// Takes the device out of its table; it lives on with the tree while Python may hold it.
void Detach(const TableRef& r, DeviceDescription* device) {
  // After RemoveDevice the pointer goes into the tree's detached list, so DeviceRefs that Python
  // still holds point at a live device.
  r.table->RemoveDevice(device);
  r.tree->detached.emplace_back(device);
}

ParameterDesc* ParameterAt(const ParametersRef& r, const py::handle& key) {
  DeviceDescription& device = *r.device;
  // bool is excluded, so True is not taken as index 1 but falls through to the str check and
  // raises TypeError.
  if (py::isinstance<py::int_>(key) && !py::isinstance<py::bool_>(key)) {
    long long index = key.cast<long long>();
    const long long count = device.GetCount();
    if (index < 0) index += count;
    if (index < 0 || index >= count) throw py::index_error("parameter index out of range");
    return device.GetParameter(static_cast<unsigned long>(index));
  }
  if (!py::isinstance<py::str>(key))
    throw py::type_error("parameters are taken by index, name or \"#id\"");
  const std::string utf8 = key.cast<std::string>();
  // "#id" form: "#3" looks up id 3. "#", "#3x" or an id no parameter has raise KeyError. strtol
  // also accepts a sign and leading spaces, so "#-2" and "# 3" are parsed.
  if (!utf8.empty() && utf8[0] == '#') {
    char* end = nullptr;
    const long id = std::strtol(utf8.c_str() + 1, &end, 10);
    if (utf8.size() > 1 && *end == '\0')
      if (ParameterDesc* desc = device.GetParameterById(id, PT_NONE)) return desc;
    throw py::key_error(utf8);
  }
  // The name is matched in the catalogue's code page. A miss raises KeyError with the caller's
  // text.
  std::vector<char> name = TextBuffer(TextFromPython(key, r.tree->page, "the parameter name"));
  if (ParameterDesc* desc = device.GetParameterByName(name.data(), PT_NONE)) return desc;
  throw py::key_error(utf8);
}

// Checks every argument before building the parameter, so a refused one adds nothing. The id is
// range-checked here because the constructors take a 32-bit long.
ParameterRef AddParameter(const DeviceRef& r, long long id, const py::object& name,
                          const py::handle& typeArg, const py::object& value,
                          const py::object& lower, const py::object& upper,
                          const py::object& entries, const py::object& comment) {
  const CodePage page = r.tree->page;
  if (id < INT32_MIN || id > INT32_MAX)
    throw py::value_error("an id is a 32-bit number, not " + std::to_string(id));
  const ParameterType type = TypeFromPython(typeArg);
  std::vector<char> n = TextBuffer(OptionalText(name, page, "the name"));
  std::vector<char> c = TextBuffer(OptionalText(comment, page, "the comment"));
  char* nameText = name.is_none() ? nullptr : n.data();
  char* commentText = comment.is_none() ? nullptr : c.data();
  // The three subrange types are the only ones that take lower and upper, and they require both.
  const bool subrange =
      type == PT_SUBRANGE || type == PT_SUBRANGE_REAL || type == PT_SUBRANGE_LREAL;
  if (subrange && (lower.is_none() || upper.is_none()))
    throw py::type_error("a subrange needs lower and upper");
  if (!subrange && (!lower.is_none() || !upper.is_none()))
    throw py::type_error("only a subrange has lower and upper");
  if (type != PT_ENUM && !entries.is_none()) throw py::type_error("only an ENUM has entries");

  std::unique_ptr<ParameterDesc> desc;
  switch (type) {
    case PT_SUBRANGE: {
      // Integer bounds are range-checked in long long before they are narrowed to long, so 2**31
      // raises ValueError instead of wrapping.
      const long long low = lower.cast<long long>(), high = upper.cast<long long>();
      if (low < INT32_MIN || low > INT32_MAX || high < INT32_MIN || high > INT32_MAX)
        throw py::value_error("SUBRANGE bounds are 32-bit numbers");
      desc.reset(new ParameterDesc(static_cast<long>(id), nameText, static_cast<long>(low),
                                   static_cast<long>(high), commentText));
      break;
    }
    case PT_SUBRANGE_REAL:
      // Real bounds are cast straight to float or double, with no range check.
      desc.reset(new ParameterDesc(static_cast<long>(id), nameText, lower.cast<float>(),
                                   upper.cast<float>(), commentText));
      break;
    case PT_SUBRANGE_LREAL:
      desc.reset(new ParameterDesc(static_cast<long>(id), nameText, lower.cast<double>(),
                                   upper.cast<double>(), commentText));
      break;
    case PT_ENUM: {
      // Entries: texts numbered from 0, or (number, text) pairs.
      ParameterEnum list;
      if (!entries.is_none()) {
        long next = 0;
        for (const py::handle& entry : entries) {
          long number = next;
          py::object text = py::reinterpret_borrow<py::object>(entry);
          if (py::isinstance<py::tuple>(entry)) {
            py::tuple pair = py::reinterpret_borrow<py::tuple>(entry);
            if (pair.size() != 2)
              throw py::type_error("an entry is a text or a (number, text) pair");
            const long long given = pair[0].cast<long long>();
            if (given < INT32_MIN || given > INT32_MAX)
              throw py::value_error("an entry's number is a 32-bit number");
            number = static_cast<long>(given);
            text = pair[1];
          }
          // Each entry's text is converted to the catalogue's code page and copied into a buffer
          // before AddValue receives it.
          std::vector<char> t = TextBuffer(TextFromPython(text, page, "an entry's text"));
          list.AddValue(number, t.data());
          next = number + 1;
        }
      }
      desc.reset(new ParameterDesc(static_cast<long>(id), nameText, &list, commentText));
      break;
    }
    default:
      // Every other type, DEVICETABLE included, is built from the type alone with no extra data.
      desc.reset(new ParameterDesc(static_cast<long>(id), nameText, type, commentText));
  }
  // A descriptor without a Parameter object is treated as an allocation failure.
  Parameter* parameter = desc->GetParameter();
  if (!parameter) throw std::bad_alloc();
  // The first entry is the value of a new enumeration; a given value is checked before the
  // parameter joins the device, so a refused one adds nothing.
  if (type == PT_ENUM && value.is_none()) parameter->First();
  if (!value.is_none()) ValueFromPython(*parameter, value, page);
  // The count before adding is also the new parameter's index. An unchanged count from
  // AddParameter means it was not added.
  const unsigned long before = r.device->GetCount();
  if (r.device->AddParameter(desc.get()) == before) throw std::bad_alloc();
  // The reference is taken from the device's own entry rather than from desc, which the unique_ptr
  // destroys when this function returns.
  return ParameterRef{r.tree, r.device->GetParameter(before)};
}

std::string Label(const DeviceRef& r) { return DeviceLabel(*r.device, r.tree->page); }

}  // namespace

void RegisterDevice(py::module_& m) {
  py::class_<TableRef>(m, "Devices",
                       "A table of devices, list-like: the catalogue's own or a DEVICETABLE "
                       "parameter's. Devices are taken by index or by name.")
      .def("__len__", [](const TableRef& r) { return r.table->GetCount(); })
      .def("__getitem__",
           [](const TableRef& r, long long index) {
             // The int overload is tried first; a str key fails to convert and falls through to
             // the name overload below.
             return DeviceRef{r.tree, r.table->GetDevice(Index(index, r.table->GetCount()))};
           })
      .def("__getitem__",
           [](const TableRef& r, const std::string& name) {
             // By name, ignoring ASCII case. KeyError when no device matches, LookupError when
             // several do.
             return DeviceRef{r.tree, DeviceNamed(r, name)};
           })
      .def("__delitem__",
           [](const TableRef& r, long long index) {
             // Deleting detaches rather than destroys the device, so Device objects Python holds
             // stay usable.
             Detach(r, r.table->GetDevice(Index(index, r.table->GetCount())));
           })
      .def("__iter__",
           [](const TableRef& r) {
             // Iteration runs over a list built up front, so adding or removing devices while
             // iterating does not disturb it.
             py::list list;
             for (unsigned long i = 0; i < r.table->GetCount(); ++i)
               list.append(DeviceRef{r.tree, r.table->GetDevice(i)});
             return py::iter(list);
           })
      .def("__contains__",
           [](const TableRef& r, const py::object& item) {
             // A Device is contained only by identity: FindDevice returns an index of count or
             // more when it is absent. An equal copy in the table does not count.
             if (py::isinstance<DeviceRef>(item))
               return r.table->FindDevice(item.cast<const DeviceRef&>().device) <
                      r.table->GetCount();
             if (!py::isinstance<py::str>(item)) return false;
             std::vector<char> name =
                 TextBuffer(TextFromPython(item, r.tree->page, "the device name"));
             // A name is looked up with no project or instance, using the library's own FindDevice
             // rather than DeviceNamed, so duplicate names are not an error here.
             return r.table->FindDevice(name.data(), nullptr, nullptr) < r.table->GetCount();
           })
      .def("add_device", &AddDevice, py::arg("name"), py::arg("project") = py::none(),
           py::arg("instance") = py::none(), py::kw_only(), py::arg("info") = py::none(),
           py::arg("guid") = py::none(), py::arg("flags") = 0, py::arg("address") = 0,
           py::arg("dwords") = 0,
           "Adds a device at the end and returns it. guid: a uuid.UUID, its text or None.")
      .def(
          "append",
          [](const TableRef& r, const DeviceRef& device) {
            // The table stores a copy, so the returned Device is a new object, separate from the
            // argument, and the argument is left untouched.
            const unsigned long index = r.table->AddDevice(device.device);
            DeviceDescription* stored = r.table->GetDevice(index);
            if (!stored) throw std::bad_alloc();
            return DeviceRef{r.tree, stored};
          },
          py::arg("device"), "Adds a copy of a device (from any catalogue) and returns the copy.")
      .def(
          "remove",
          [](const TableRef& r, const DeviceRef& device) {
            // Checked first, so removing a device from a table that does not hold it raises
            // ValueError instead of reaching RemoveDevice.
            if (r.table->FindDevice(device.device) >= r.table->GetCount())
              throw py::value_error("the device is not in this table");
            Detach(r, device.device);
          },
          py::arg("device"),
          "Takes the device out of the table. A Device object that Python holds stays valid.")
      .def("__repr__", [](const TableRef& r) {
        const unsigned long count = r.table->GetCount();
        return "<korutil.Devices, " + std::to_string(count) +
               (count == 1 ? " device>" : " devices>");
      });

  py::class_<ParametersRef>(m, "Parameters",
                            "The parameters of a device, list-like: by index, by name (letter "
                            "case ignored) or by \"#id\".")
      .def("__len__", [](const ParametersRef& r) { return r.device->GetCount(); })
      .def("__getitem__",
           [](const ParametersRef& r, const py::object& key) {
             // Keys are resolved by ParameterAt: int, name or "#id". Each returned reference
             // shares the tree, so it stays valid while Python holds it.
             return ParameterRef{r.tree, ParameterAt(r, key)};
           })
      .def("__iter__",
           [](const ParametersRef& r) {
             py::list list;
             // A snapshot list, as for Devices, so changes made during iteration do not affect the
             // loop.
             for (unsigned long i = 0; i < r.device->GetCount(); ++i)
               list.append(ParameterRef{r.tree, r.device->GetParameter(i)});
             return py::iter(list);
           })
      .def("__contains__",
           [](const ParametersRef& r, const py::object& key) {
             if (py::isinstance<ParameterRef>(key)) {
               // A Parameter object is contained only if this device holds that same descriptor;
               // the comparison is by pointer.
               ParameterDesc* desc = key.cast<const ParameterRef&>().desc;
               for (unsigned long i = 0; i < r.device->GetCount(); ++i)
                 if (r.device->GetParameter(i) == desc) return true;
               return false;
             }
             // KeyError and IndexError mean not contained. A key of another type, e.g. 1.5, still
             // raises TypeError from ParameterAt.
             try {
               ParameterAt(r, key);
               return true;
             } catch (const py::key_error&) {
               return false;
             } catch (const py::index_error&) {
               return false;
             }
           })
      .def("__repr__", [](const ParametersRef& r) {
        const unsigned long count = r.device->GetCount();
        return "<korutil.Parameters, " + std::to_string(count) +
               (count == 1 ? " parameter>" : " parameters>");
      });

  py::class_<DeviceRef>(m, "Device",
                        "One device of a catalogue. It stays valid while Python holds it, also "
                        "after it was removed from its table or its catalogue was dropped.")
      .def_property(
          "name",
          [](const DeviceRef& r) { return TextToPython(r.device->GetName(), r.tree->page); },
          [](const DeviceRef& r, const py::object& v) {
            // None removes the name; a str is converted to the catalogue's code page.
            SetText<&DeviceDescription::SetName>(r, v, "the name");
          })
      .def_property(
          "project",
          [](const DeviceRef& r) { return TextToPython(r.device->GetProjectName(), r.tree->page); },
          [](const DeviceRef& r, const py::object& v) {
            SetText<&DeviceDescription::SetProjectName>(r, v, "the project name");
          })
      .def_property(
          "instance",
          [](const DeviceRef& r) {
            return TextToPython(r.device->GetInstanceName(), r.tree->page);
          },
          [](const DeviceRef& r, const py::object& v) {
            SetText<&DeviceDescription::SetInstanceName>(r, v, "the instance name");
          })
      .def_property(
          "info",
          [](const DeviceRef& r) { return TextToPython(r.device->GetInfoText(), r.tree->page); },
          [](const DeviceRef& r, const py::object& v) {
            SetText<&DeviceDescription::SetInfoText>(r, v, "the info text");
          })
      .def_property(
          "guid", [](const DeviceRef& r) { return GuidToPython(*r.device); },
          [](const DeviceRef& r, const py::object& v) {
            // The GUID is converted before anything is written, so a refused value leaves the old
            // GUID in place. None stores the zero-initialised GUID.
            GUID guid = GuidFromPython(v);
            r.device->SetGUID(guid);
          },
          "The GUID as a uuid.UUID, None when none is set.")
      .def_property(
          "flags", [](const DeviceRef& r) { return static_cast<uint32_t>(r.device->GetFlags()); },
          [](const DeviceRef& r, const py::object& v) {
            // The word is checked before any bit is cleared, so a refused value leaves the flags
            // unchanged.
            const unsigned long flags = Word(v, "flags");
            r.device->SetFlags(0xFFFFFFFFul, 0);
            r.device->SetFlags(flags, 1);
          },
          "The flag word (32 bits).")
      .def_property(
          "address",
          [](const DeviceRef& r) { return static_cast<uint32_t>(r.device->GetAddress()); },
          [](const DeviceRef& r, const py::object& v) {
            // Same 0..4294967295 check as flags; bool and negative numbers are refused before the
            // device is touched.
            r.device->SetAddress(Word(v, "the address"));
          })
      .def_property(
          "dwords",
          [](const DeviceRef& r) { return static_cast<uint32_t>(r.device->GetNumOfDWords()); },
          [](const DeviceRef& r, const py::object& v) {
            r.device->SetNumOfDWords(Word(v, "the DWORD count"));
          },
          "The size of the device's data in DWORDs.")
      .def_property_readonly(
          "parameters",
          [](const DeviceRef& r) {
            // The view shares the tree, so it outlives both the Device object and the catalogue it
            // came from.
            return ParametersRef{r.tree, r.device};
          },
          "The parameters, by index, name or \"#id\".")
      .def_property_readonly(
          "label", &Label,
          "\"Name[Project:Instance]\", \"Name[Instance]\" or \"Name\", as in paths.")
      .def("add_parameter", &AddParameter, py::arg("id"), py::arg("name"), py::arg("type"),
           py::arg("value") = py::none(), py::kw_only(), py::arg("lower") = py::none(),
           py::arg("upper") = py::none(), py::arg("entries") = py::none(),
           py::arg("comment") = py::none(),
           "Adds a parameter at the end and returns it. type: a ParameterType, its code or its "
           "name. A subrange needs lower and upper; an ENUM takes entries, texts numbered from "
           "0 or (number, text) pairs, and starts at its first entry; a DEVICETABLE starts "
           "empty (add to its .table). A value given is checked as an assignment to .value.")
      .def("__eq__",
           [](const DeviceRef& a, const py::object& b) {
             // Equality is identity of the underlying device, so two Device objects for one table
             // entry compare equal. Anything that is not a Device compares unequal.
             return py::isinstance<DeviceRef>(b) && a.device == b.cast<const DeviceRef&>().device;
           })
      .def("__hash__", [](const DeviceRef& r) { return std::hash<const void*>()(r.device); })
      .def("__repr__", [](const DeviceRef& r) {
        const unsigned long count = r.device->GetCount();
        // For example: <korutil.Device Pump[P-101], 3 parameters>.
        return "<korutil.Device " + Label(r) + ", " + std::to_string(count) +
               (count == 1 ? " parameter>" : " parameters>");
      });
}

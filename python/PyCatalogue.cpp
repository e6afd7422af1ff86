// PyCatalogue.cpp - korutil.Catalogue and korutil.load: a whole catalogue, read from a file
// or bytes in whichever stored form it is, saved back safely in that form.
#include "python/PyTree.h"

#include "tools/CatalogFault.h"
#include "tools/CatalogFile.h"
#include "tools/CatalogLoad.h"
#include "tools/CatalogPath.h"

#include <vector>

namespace {

// Maps a three-way Python flag onto the load's choice: None gives -1 (the form is detected), True
// gives 1 and False gives 0.
int Choice(const py::object& flag) {
  if (flag.is_none()) return -1;
  return flag.cast<bool>() ? 1 : 0;
}

// The view holds the catalogue's tree pointer as well as the table, so the table stays alive as
// long as the view does.
TableRef Devices(const Catalogue& c) { return TableRef{c.tree, &c.tree->table}; }

// The path text is converted into the catalogue's code page and then parsed. Malformed text raises
// ValueError and a failed lookup raises LookupError; __contains__ depends on exactly these two
// kinds.
ParameterRef Find(const Catalogue& c, const py::handle& pathText) {
  const std::string bytes = TextFromPython(pathText, c.tree->page, "the path");
  CatalogPath path;
  std::string error;
  if (!ParseCatalogPath(bytes, &path, &error)) throw py::value_error(error);
  FoundParameter found;
  if (!FindParameter(c.tree->table, path, c.tree->page, &found, &error)) RaiseLookupError(error);
  return ParameterRef{c.tree, found.desc};
}

// The target path is the argument, run through os.fspath, or else the path the tree remembers.
// swap and encoded override the remembered form only when they are not None.
void Save(const Catalogue& c, const py::object& pathArg, const py::object& swap,
          const py::object& encoded) {
  std::string path = c.tree->path;
  if (!pathArg.is_none())
    path = py::str(py::module_::import("os").attr("fspath")(pathArg)).cast<std::string>();
  // Empty both when no path was given and when the catalogue was never read from or saved to a
  // file, e.g. one built with Catalogue() or loaded from bytes.
  if (path.empty())
    throw py::value_error("the catalogue was not read from a file; give save() a path");
  CatalogForm form = c.tree->form;
  if (!swap.is_none()) form.swap = swap.cast<bool>();
  if (!encoded.is_none()) form.encoded = encoded.cast<bool>();
  std::string bytes, error;
  // The bytes are produced while the GIL is still held, so no other Python thread can change the
  // table while it is being serialised.
  if (!StoredCatalogBytes(path, form, c.tree->table, &bytes, &error)) RaiseOSError(error);
  bool saved;
  {
    // An existing file is saved under its lock, so that a korutil set between reading and
    // saving the file finishes first. Other Python threads run while this one waits.
    py::gil_scoped_release unlocked;
    // Only the lock wait and the write run without the GIL. The lock is released at the end of the
    // block, before any exception is raised.
    CatalogLock lock(path);
    saved = WriteCatalogBytes(path, bytes, &error);
  }
  // The OSError is raised after the GIL is back, because raising a Python exception needs it.
  if (!saved) RaiseOSError(error);
  // Path and form are recorded only after a successful write. A failed save leaves the catalogue
  // pointing at its old file and form.
  c.tree->path = path;
  c.tree->form = form;
}

// Starts from a default CatalogForm and sets only its two flags, so the tree's remembered form
// plays no part. The result is a new bytes object.
py::bytes ToBytes(const Catalogue& c, bool swap, bool encoded) {
  CatalogForm form;
  form.swap = swap;
  form.encoded = encoded;
  return py::bytes(CatalogBytes(c.tree->table, form));
}

// Collects every device into a list before returning, so the iterator sees a snapshot. The depth
// the visitor passes is ignored.
py::list Walk(const Catalogue& c) {
  py::list list;
  VisitDevices(c.tree->table, c.tree->page,
               [&](DeviceDescription& device, const std::string& path, int) {
                 list.append(py::make_tuple(py::str(path), DeviceRef{c.tree, &device}));
               });
  return list;
}

}  // namespace

// Bytes-like sources are read as they are. Everything else is treated as a path, read into memory
// and then parsed by the same LoadCatalog call.
Catalogue LoadCatalogue(const py::object& source, const py::object& swap, const py::object& encoded,
                        CodePage page) {
  FormChoice choice;
  choice.swap = Choice(swap);
  choice.encoded = Choice(encoded);
  std::string bytes, name, path, error;
  if (py::isinstance<py::bytes>(source) || py::isinstance<py::bytearray>(source) ||
      py::isinstance<py::memoryview>(source)) {
    // py::bytes copies the data, so a memoryview or bytearray the caller later changes does not
    // affect the load.
    bytes = py::bytes(source).cast<std::string>();
    name = "the data";
  } else {
    // os.fspath refuses what is neither text nor a path, with a TypeError.
    py::object text = py::module_::import("os").attr("fspath")(source);
    // os.fspath may return bytes for a bytes path; fsdecode turns those into text before the path
    // is cast.
    if (!py::isinstance<py::str>(text)) text = py::module_::import("os").attr("fsdecode")(text);
    path = text.cast<std::string>();
    if (path == "-") path = "./-";  // a file named "-", never standard input
    if (!ReadInput(path, &bytes, &error)) RaiseOSError(error);
    // The name is only used in messages. Bytes sources are called "the data".
    name = InputName(path);
  }
  Catalogue catalogue{std::make_shared<Tree>()};
  Tree& tree = *catalogue.tree;
  tree.page = page;
  if (!LoadCatalog(bytes, name, choice, tree.table, &tree.form, &error)) {
    // Bytes that read whole in a form not allowed: the load's message names that form.
    size_t offset = std::string::npos;
    // Any other failure is explained again by CatalogFaultMessage, which may also set the offset.
    // Otherwise the offset stays npos.
    const std::string message = error.find("; it reads") != std::string::npos
                                    ? error
                                    : CatalogFaultMessage(bytes, name, choice, error, &offset);
    RaiseFormatError(InPythonTerms(message), offset);
  }
  // Bytes sources leave the path empty, so save() then needs a path and __exit__ does not save.
  tree.path = path;
  return catalogue;
}

void RegisterCatalogue(py::module_& m) {
  py::class_<Catalogue>(m, "Catalogue",
                        "A device catalogue: a table of devices, each with its parameters; "
                        "tables nest through DEVICETABLE parameters.\n\n"
                        "Catalogue() starts an empty one; korutil.load reads one. Used in a "
                        "with block, a catalogue read from a file is saved back when the block "
                        "ends without an exception.")
      .def(py::init([](const std::string& codepage) {
             // Each new catalogue gets a tree of its own with the requested code page and no
             // devices.
             Catalogue catalogue{std::make_shared<Tree>()};
             catalogue.tree->page = CodePageFromPython(codepage);
             return catalogue;
           }),
           py::kw_only(), py::arg("codepage") = "cp1252")
      .def_property_readonly("devices", &Devices, "The devices at the top, a Devices list.")
      .def_property_readonly(
          "path",
          [](const Catalogue& c) -> py::object {
            // An empty path is shown to Python as None rather than "".
            if (c.tree->path.empty()) return py::none();
            return py::str(c.tree->path);
          },
          "The file it was read from or last saved to; None for none.")
      .def_property_readonly(
          "swap", [](const Catalogue& c) { return c.tree->form.swap; },
          "Whether it is stored in the other byte order.")
      .def_property_readonly(
          "encoded", [](const Catalogue& c) { return c.tree->form.encoded; },
          "Whether it is stored scrambled.")
      .def_property_readonly(
          "codepage", [](const Catalogue& c) { return CodePageName(c.tree->page); },
          "The code page of its texts: cp1252, latin1 or utf8.")
      .def(
          "add_device",
          [](const Catalogue& c, py::args args, py::kwargs kwargs) {
            // Forwards to the Devices view, so argument defaults, checks and the returned Device
            // are exactly those of devices.add_device.
            return py::cast(Devices(c)).attr("add_device")(*args, **kwargs);
          },
          "Adds a device at the top; the same as devices.add_device(name, project=None, "
          "instance=None, *, info=None, guid=None, flags=0, address=0, dwords=0).")
      .def("find", &Find, py::arg("path"),
           "The parameter a path names: \"Pump/Speed\", \"Pump[P-101]/Speed\", "
           "\"Pump[Plant1:P-101]/Speed\", \"Pump/Sensors/Sensor[S-2]/Enabled\", "
           "\"Pump/#3\". LookupError when nothing matches or several devices do (listing "
           "them); ValueError when the text is no path.")
      .def(
          "walk", [](const Catalogue& c) { return py::iter(Walk(c)); },
          "Every device, nested ones included, depth first, as (path, Device) pairs.")
      .def("save", &Save, py::arg("path") = py::none(), py::kw_only(), py::arg("swap") = py::none(),
           py::arg("encoded") = py::none(),
           "Saves safely in the stored form it was read in (or as swap and encoded say): the "
           "file keeps its links, owner and permissions and is replaced only when every byte "
           "was written; an existing file is saved under its lock, as korutil set saves it. "
           "Without a path, to the file it came from. OSError with the system's reason.")
      .def("to_bytes", &ToBytes, py::arg("swap") = false, py::arg("encoded") = false,
           "The stored bytes in the form asked for.")
      .def("__len__", [](const Catalogue& c) { return c.tree->table.GetCount(); })
      .def("__iter__", [](const Catalogue& c) { return py::iter(py::cast(Devices(c))); })
      .def("__getitem__",
           [](const Catalogue& c, const py::object& key) {
             // Delegates to Devices.__getitem__, so an int takes a device by position (negatives
             // count from the end) and a str takes it by name.
             return py::cast(Devices(c)).attr("__getitem__")(key);
           })
      .def(
          "__contains__",
          [](const Catalogue& c, const py::object& path) {
            // Only str can name a path here; any other object is simply not contained, with no
            // error.
            if (!py::isinstance<py::str>(path)) return false;
            try {
              Find(c, path);
              return true;
            } catch (const py::error_already_set& e) {
              // RaiseLookupError reaches C++ as a set Python error, so it is matched by type.
              // Every other Python error is re-raised.
              if (!e.matches(PyExc_LookupError)) throw;
              return false;
            } catch (const py::value_error&) {
              // A malformed path is reported as not contained rather than as ValueError.
              return false;
            }
          },
          "Whether a path names exactly one parameter.")
      .def("__enter__", [](const py::object& self) { return self; })
      .def("__exit__",
           [](const Catalogue& c, const py::object& type, const py::object&, const py::object&) {
             // Saves only when the block ended without an exception and the catalogue has a file.
             // Returning False lets any exception from the block propagate.
             if (type.is_none() && !c.tree->path.empty())
               Save(c, py::none(), py::none(), py::none());
             return false;
           })
      .def("__repr__", [](const Catalogue& c) {
        const unsigned long count = c.tree->table.GetCount();
        std::string text = "<korutil.Catalogue";
        if (!c.tree->path.empty()) text += " " + std::string(py::repr(py::str(c.tree->path)));
        // For example: <korutil.Catalogue 'plant.cat', 1 device, ...>, where the form text comes
        // from FormText.
        return text + ", " + std::to_string(count) + (count == 1 ? " device, " : " devices, ") +
               FormText(c.tree->form) + ">";
      });

  m.def(
      "load",
      [](const py::object& source, const py::object& swap, const py::object& encoded,
         const std::string& codepage) {
        // The code page name is converted first, so a bad name fails before any file is read.
        return LoadCatalogue(source, swap, encoded, CodePageFromPython(codepage));
      },
      py::arg("path_or_bytes"), py::kw_only(), py::arg("swap") = py::none(),
      py::arg("encoded") = py::none(), py::arg("codepage") = "cp1252",
      "Reads a catalogue from a file (a path) or from bytes. The stored form (byte order, "
      "scrambling) is detected; swap and encoded force one. FormatError (with .offset) when "
      "the bytes are no catalogue; OSError when the file cannot be read.");
}

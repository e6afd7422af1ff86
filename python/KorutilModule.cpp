// KorutilModule.cpp - the korutil extension module: its types, and the functions on whole
// catalogues (JSON, diff) and hosts (ping).
#include "python/PyTree.h"

#include "tools/CatalogDiff.h"
#include "tools/CatalogJsonText.h"

#include <korutil/KorPing.h>

#include <pybind11/stl.h>

#include <vector>

namespace {

// Builds a new catalogue from JSON text. A str is taken as its UTF-8 bytes, and bytes or bytearray
// as they are. Any other type raises TypeError before a tree is made.
Catalogue FromJson(const py::object& text, const std::string& codepage) {
  std::string bytes;
  if (py::isinstance<py::str>(text))
    bytes = text.cast<std::string>();
  else if (py::isinstance<py::bytes>(text) || py::isinstance<py::bytearray>(text))
    bytes = py::bytes(text).cast<std::string>();
  else
    throw py::type_error("from_json takes the JSON text as str or bytes");
  // The catalogue gets a tree of its own, so nothing it holds is shared with another catalogue.
  Catalogue catalogue{std::make_shared<Tree>()};
  // The code page is set before parsing because TableFromJsonText is given it for the texts it
  // stores.
  catalogue.tree->page = CodePageFromPython(codepage);
  std::string error;
  // Parse failures become FormatError. The offset passed is std::string::npos, the same value
  // LoadCatalogue uses when it has no place to report.
  if (!TableFromJsonText(bytes, "the JSON text", catalogue.tree->page, catalogue.tree->table,
                         &error))
    RaiseFormatError(error, std::string::npos);
  return catalogue;
}

std::string ToJson(const Catalogue& catalogue) {
  std::string text, error;
  // A table that cannot be written as JSON raises ValueError with the converter's message; no
  // partial text is returned.
  if (!TableToJsonText(catalogue.tree->table, catalogue.tree->page, &text, &error))
    throw py::value_error(error);
  return text;
}

// A catalogue object, or what korutil.load reads.
Catalogue AsCatalogue(const py::object& item) {
  // A Catalogue object is used as it stands. The copy shares its tree, so diffing it reads the
  // live table.
  if (py::isinstance<Catalogue>(item)) return item.cast<Catalogue>();
  // Anything else is read as korutil.load reads it, with both form flags None (detected) and code
  // page cp1252.
  return LoadCatalogue(item, py::none(), py::none(), CodePage::Cp1252);
}

std::vector<CatalogChange> Diff(const py::object& a, const py::object& b) {
  Catalogue first = AsCatalogue(a), second = AsCatalogue(b);
  // Only the second catalogue's code page is passed, so the change texts are rendered in b's page.
  return DiffCatalogs(first.tree->table, second.tree->table, second.tree->page);
}

py::object Ping(const std::string& host) {
  KorPing ping(1);
  // CheckConnection takes a char*, so the host name is copied into a writable buffer.
  std::vector<char> name = TextBuffer(host);
  unsigned long roundTrip = 0;
  // A failed check returns None rather than raising; only an answered check yields the round-trip
  // number.
  if (!ping.CheckConnection(name.data(), &roundTrip)) return py::none();
  return py::int_(roundTrip);
}

}  // namespace

void RegisterFunctions(py::module_& m) {
  py::class_<CatalogChange>(m, "Change", "One difference between two catalogues.")
      .def_readonly("path", &CatalogChange::path, "The device's or parameter's path.")
      .def_readonly("change", &CatalogChange::change,
                    "What changed: \"device added\", \"value\", \"GUID\", ...")
      .def_readonly("old", &CatalogChange::before, "The old value as text (\"\" for an addition).")
      .def_readonly("new", &CatalogChange::after, "The new value as text (\"\" for a removal).")
      .def("__str__", &ChangeLine)
      .def("__eq__",
           [](const CatalogChange& a, const CatalogChange& b) {
             // Two changes are equal only when all four fields match, so equal changes found by
             // different diffs compare equal.
             return a.path == b.path && a.change == b.change && a.before == b.before &&
                    a.after == b.after;
           })
      .def("__repr__", [](const CatalogChange& c) {
        // The change line goes through Python's repr, so quotes and escapes inside it show in the
        // result.
        return "<korutil.Change " + std::string(py::repr(py::str(ChangeLine(c)))) + ">";
      });

  m.def("from_json", &FromJson, py::arg("text"), py::kw_only(), py::arg("codepage") = "cp1252",
        "A catalogue from its JSON form (as korutil show --json writes it). FormatError "
        "naming the place when the text is not one.");
  m.def("to_json", &ToJson, py::arg("catalogue"),
        "The JSON form of a catalogue, exactly as korutil show --json writes it.");
  m.def("diff", &Diff, py::arg("a"), py::arg("b"),
        "The differences from a to b (catalogues, or what load reads), as korutil diff "
        "lists them: a list of Change, empty when they are equal.");
  m.def("ping", &Ping, py::arg("host"),
        "One reachability check: the round trip in milliseconds, or None when the host did "
        "not answer.");
}

PYBIND11_MODULE(korutil, m) {
  m.doc() = "Device catalogues of the KorUtil library: read, build, edit, compare and save them.";
  // Every Register call adds to the same module m. RegisterCatalogue supplies the Catalogue class
  // that FromJson returns and AsCatalogue tests for.
  RegisterErrors(m);
  RegisterTypes(m);
  RegisterParameter(m);
  RegisterDevice(m);
  RegisterCatalogue(m);
  RegisterFunctions(m);
}

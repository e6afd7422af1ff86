// PyTree.h - the objects of one catalogue as Python sees them, and what keeps them alive.
//
// The library's containers own their parts and hand out plain pointers. Every Python object
// that stands for a part (a device, a parameter, a table) holds the part's pointer and a
// shared reference to the Tree that owns the whole catalogue, so a part stays valid as long
// as Python holds it, even after its catalogue object is gone. Parts are never destroyed
// while their Tree lives: a device taken out of a table moves to the Tree's list of
// detached devices instead.
#ifndef KORUTIL_PYTHON_PYTREE_H
#define KORUTIL_PYTHON_PYTREE_H

#include "tools/CatalogForm.h"
#include "tools/CodePage.h"

#include <korutil/Device.h>

#include <pybind11/pybind11.h>

#include <memory>
#include <string>
#include <vector>

namespace py = pybind11;

struct Tree {
  DeviceTable table;  // the catalogue
  CodePage page = CodePage::Cp1252;
  CatalogForm form;  // the stored form it was read in, and is saved in
  std::string path;  // the file it was read from or last saved to; "" for none
  std::vector<std::unique_ptr<DeviceDescription>> detached;  // removed, maybe still held
};
using TreeRef = std::shared_ptr<Tree>;

// A table of devices: the catalogue's own, or one inside a device-table parameter.
struct TableRef {
  TreeRef tree;
  DeviceTable* table;
};

struct DeviceRef {
  TreeRef tree;
  DeviceDescription* device;
};

struct ParameterRef {
  TreeRef tree;
  ParameterDesc* desc;
};

// The Python catalogue object: the Tree itself.
struct Catalogue {
  TreeRef tree;
};

// Texts: catalogue bytes of the tree's code page to Python text and back. A text that the
// code page cannot hold raises ValueError naming `what`.
py::str TextToPython(const std::string& bytes, CodePage page);
std::string TextFromPython(const py::handle& text, CodePage page, const char* what);
// The bytes with a closing zero, for the library's char* arguments.
std::vector<char> TextBuffer(const std::string& bytes);
// A text argument that may be None (absent).
std::string OptionalText(const py::object& text, CodePage page, const char* what);

// The registrations, one file per family of objects.
void RegisterErrors(py::module_& m);
void RegisterTypes(py::module_& m);
void RegisterParameter(py::module_& m);
void RegisterDevice(py::module_& m);
void RegisterCatalogue(py::module_& m);
void RegisterFunctions(py::module_& m);

// Raising the module's errors: korutil.FormatError with the byte offset (None when not
// known), LookupError with a message (pybind11 has no plain LookupError of its own).
[[noreturn]] void RaiseFormatError(const std::string& message, size_t offset);
[[noreturn]] void RaiseLookupError(const std::string& message);
[[noreturn]] void RaiseOSError(const std::string& message);

// A message of the catalogue layer with its command-line options in the words of the
// Python interface: "--clamp" as "clamp=True", "--swap" as "swap=True", and so on.
std::string InPythonTerms(std::string message);

// The ParameterType enumeration (an enum.IntEnum) member for a code; a code outside 0..19
// is returned as a plain int.
py::object TypeObject(int code);
// A type given as a ParameterType, an int or a name such as "DINT".
ParameterType TypeFromPython(const py::handle& type);

// The value of a parameter as a Python value of its exact stored bits, and assignment of
// one with the range checks of a strict edit.
py::object ValueToPython(Parameter& parameter, CodePage page);
void ValueFromPython(Parameter& parameter, const py::handle& value, CodePage page);
// The strict edit of a value text (catalogue bytes), as "korutil set" makes it, with
// `clamp` as its --clamp; ValueError with its message when refused.
void SetFromText(Parameter& parameter, const std::string& bytes, bool clamp);

// A catalogue from what korutil.load takes: a path (str or os.PathLike) or bytes.
Catalogue LoadCatalogue(const py::object& source, const py::object& swap, const py::object& encoded,
                        CodePage page);
CodePage CodePageFromPython(const std::string& name);

#endif

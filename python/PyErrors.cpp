// PyErrors.cpp - the module's exceptions, and texts between the code page and Python.
#include "python/PyTree.h"

namespace {

// Set by RegisterErrors and then used by RaiseFormatError as a borrowed handle, so RegisterErrors
// must run before any format error is raised.
PyObject* formatError = nullptr;  // korutil.FormatError, created at import

}  // namespace

void RegisterErrors(py::module_& m) {
  // A subclass of ValueError, so Python code that catches ValueError also catches a FormatError.
  formatError = PyErr_NewExceptionWithDoc(
      "korutil.FormatError",
      "The bytes are not a device catalogue, or the JSON text is not one.\n\n"
      "`offset` is the byte offset where a stored catalogue goes wrong, or None.",
      PyExc_ValueError, nullptr);
  // A null result means Python already holds the error, and error_already_set carries it out of
  // the import.
  if (!formatError) throw py::error_already_set();
  // reinterpret_steal gives the new reference to the module attribute.
  m.add_object("FormatError", py::reinterpret_steal<py::object>(formatError));
  // The static pointer needs a reference of its own, or it would rest on the single reference now
  // owned by the module attribute.
  Py_INCREF(formatError);  // kept for raising while the module lives
}

void RaiseFormatError(const std::string& message, size_t offset) {
  py::object type = py::reinterpret_borrow<py::object>(formatError);
  // Calling the exception type with the message builds an instance that can carry an extra
  // attribute before it is raised.
  py::object error = type(message);
  // npos means the offset is unknown and becomes None; an offset of 12 becomes error.offset == 12.
  error.attr("offset") = offset == std::string::npos ? py::object(py::none()) : py::int_(offset);
  // Setting the instance as the pending exception and throwing error_already_set makes pybind11
  // hand this exact object to Python.
  PyErr_SetObject(formatError, error.ptr());
  throw py::error_already_set();
}

void RaiseLookupError(const std::string& message) {
  PyErr_SetString(PyExc_LookupError, message.c_str());
  throw py::error_already_set();
}

void RaiseOSError(const std::string& message) {
  PyErr_SetString(PyExc_OSError, message.c_str());
  throw py::error_already_set();
}

py::str TextToPython(const std::string& bytes, CodePage page) {
  std::string utf8, why;
  // `why` receives the converter's reason, which is appended to the ValueError message.
  if (!BytesToUtf8(bytes, page, &utf8, &why))
    throw py::value_error("a text of the catalogue is not " + std::string(CodePageName(page)) +
                          ": " + why);
  return py::str(utf8);
}

std::string TextFromPython(const py::handle& text, CodePage page, const char* what) {
  // The type is checked before conversion, so a non-str gets a TypeError naming its class, e.g.
  // "the name must be a str, not int".
  if (!py::isinstance<py::str>(text))
    throw py::type_error(std::string(what) + " must be a str, not " +
                         std::string(py::str(py::type::handle_of(text).attr("__name__"))));
  std::string bytes, why;
  const std::string utf8 = text.cast<std::string>();
  if (!Utf8ToBytes(utf8, page, &bytes, &why))
    throw py::value_error(std::string(what) + " cannot be stored in " + CodePageName(page) + ": " +
                          why);
  return bytes;
}

std::vector<char> TextBuffer(const std::string& bytes) {
  // The vector adds the closing zero the library's char* arguments need, and it must outlive the
  // call that uses data().
  std::vector<char> text(bytes.begin(), bytes.end());
  text.push_back('\0');
  return text;
}

std::string OptionalText(const py::object& text, CodePage page, const char* what) {
  // None gives an empty string, so callers that must tell None from "" test is_none themselves.
  return text.is_none() ? std::string() : TextFromPython(text, page, what);
}

std::string InPythonTerms(std::string message) {
  static const char* const kTerms[][2] = {{"--clamp", "clamp=True"},
                                          {"--swap", "swap=True"},
                                          {"--native", "swap=False"},
                                          {"--encoded", "encoded=True"},
                                          {"--plain", "encoded=False"}};
  for (const auto& term : kTerms) {
    // Each option is replaced at every place it occurs; "use --clamp" becomes "use clamp=True".
    // The search resumes where the replacement starts, and no replacement text contains an option,
    // so the loop ends.
    const std::string option = term[0];
    for (size_t at = message.find(option); at != std::string::npos; at = message.find(option, at))
      message.replace(at, option.size(), term[1]);
  }
  return message;
}

CodePage CodePageFromPython(const std::string& name) {
  CodePage page;
  // An unknown name raises ValueError listing the accepted names instead of falling back to a
  // default page.
  if (!CodePageFromName(name, &page))
    throw py::value_error("unknown code page \"" + name + "\"; use cp1252, latin1 or utf8");
  return page;
}

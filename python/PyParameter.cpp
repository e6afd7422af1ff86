// PyParameter.cpp - korutil.Parameter: one parameter of a device, its descriptor's texts and
// its value.
#include "python/PyTree.h"

#include "tools/ParameterValue.h"

#include <pybind11/stl.h>

#include <vector>

namespace {

// Every property that needs the parameter itself goes through here, so a descriptor without one
// raises ValueError instead of dereferencing null.
Parameter& Held(const ParameterRef& ref) {
  Parameter* parameter = ref.desc->GetParameter();
  if (!parameter) throw py::value_error("the descriptor holds no parameter");
  return *parameter;
}

// Only the three subrange types have bounds. `upper` picks which bound to return, and for every
// other type the result is None.
py::object Bound(const ParameterRef& ref, bool upper) {
  Parameter& parameter = Held(ref);
  switch (parameter.GetType()) {
    case PT_SUBRANGE: {
      ParameterSubRange& range = static_cast<ParameterSubRange&>(parameter);
      // For a "(0..3000)" subrange, lower gives 0 and upper gives 3000.
      return py::int_(upper ? range.GetUpper() : range.GetLower());
    }
    case PT_SUBRANGE_REAL: {
      ParameterSubRangeReal& range = static_cast<ParameterSubRangeReal&>(parameter);
      // REAL and LREAL subranges both come back as Python floats, whatever their stored width.
      return py::float_(upper ? range.GetUpper() : range.GetLower());
    }
    case PT_SUBRANGE_LREAL: {
      ParameterSubRangeLReal& range = static_cast<ParameterSubRangeLReal&>(parameter);
      return py::float_(upper ? range.GetUpper() : range.GetLower());
    }
    default:
      return py::none();
  }
}

std::string ValueTextOf(Parameter& parameter) {
  const char* text = parameter.GetValueText();
  // A null value text becomes "", so TextToPython never receives a null pointer.
  return text ? text : "";
}

}  // namespace

void RegisterParameter(py::module_& m) {
  py::class_<ParameterRef>(m, "Parameter",
                           "One parameter of a device: its descriptor's id, name and comment, "
                           "its type and its value.\n\n"
                           "It stays valid while Python holds it, also after its device was "
                           "removed or its catalogue dropped.")
      .def_property(
          "id", [](const ParameterRef& r) { return r.desc->GetId(); },
          [](const ParameterRef& r, long long id) {
            // The range is checked before narrowing to long, so 2**31 raises ValueError instead of
            // being stored as a wrapped id.
            if (id < INT32_MIN || id > INT32_MAX)
              throw py::value_error("an id is a 32-bit number, not " + std::to_string(id));
            r.desc->SetId(static_cast<long>(id));
          },
          "The id (a signed 32-bit number).")
      .def_property(
          "name",
          [](const ParameterRef& r) { return TextToPython(r.desc->GetName(), r.tree->page); },
          [](const ParameterRef& r, const py::object& name) {
            // The buffer lives until SetName returns. None passes a null pointer rather than an
            // empty text, so the empty buffer built for None is not used.
            std::vector<char> text = TextBuffer(OptionalText(name, r.tree->page, "the name"));
            r.desc->SetName(name.is_none() ? nullptr : text.data());
          },
          "The name (\"\" when there is none).")
      .def_property(
          "comment",
          [](const ParameterRef& r) { return TextToPython(r.desc->GetComment(), r.tree->page); },
          [](const ParameterRef& r, const py::object& comment) {
            // Follows the same rule as the name: None passes a null pointer, and a str passes its
            // encoded bytes.
            std::vector<char> text = TextBuffer(OptionalText(comment, r.tree->page, "the comment"));
            r.desc->SetComment(comment.is_none() ? nullptr : text.data());
          },
          "The comment (\"\" when there is none).")
      .def_property_readonly(
          "type", [](const ParameterRef& r) { return TypeObject(Held(r).GetType()); },
          "The type code, a ParameterType (a plain int for a code outside 0..19).")
      .def_property_readonly(
          "type_text",
          [](const ParameterRef& r) {
            // A null type text is shown as "".
            const char* text = Held(r).GetTypeText();
            return TextToPython(text ? text : "", r.tree->page);
          },
          "The library's type text: \"DINT\", \"(0..3000)\", \"ENUM\", ...")
      .def_property(
          "value", [](const ParameterRef& r) { return ValueToPython(Held(r), r.tree->page); },
          [](const ParameterRef& r, const py::handle& value) {
            // ValueFromPython raises TypeError for a value of the wrong kind and ValueError for
            // one outside the type's range.
            ValueFromPython(Held(r), value, r.tree->page);
          },
          "The stored value, bit for bit: bool, int, float, str, the entry's text for an ENUM "
          "(its number when no entry has it), the selected index for a DEVICETABLE. "
          "Assignment checks the type and range and raises ValueError outside them.")
      .def_property_readonly(
          "text",
          [](const ParameterRef& r) { return TextToPython(ValueTextOf(Held(r)), r.tree->page); },
          "The library's value text, as korutil get prints it.")
      .def(
          "set",
          [](const ParameterRef& r, const py::handle& text, bool clamp) {
            // The parameter is fetched once and is used both to store the value and to read back
            // its text.
            Parameter& parameter = Held(r);
            SetFromText(parameter, TextFromPython(text, r.tree->page, "the value text"), clamp);
            // The result is the stored text after the edit, which can differ from the given text,
            // for example when clamp stored the nearest value.
            return TextToPython(ValueTextOf(parameter), r.tree->page);
          },
          py::arg("text"), py::arg("clamp") = false,
          "Sets the value from text with the rules of korutil set: the text must wholly be a "
          "value of the type (\"T#1m30s\" for TIME, \"16#FF\", \"True\", an entry's text, ...); "
          "a value out of range raises ValueError unless clamp, which stores the nearest "
          "value. Returns the stored value's text.")
      .def_property_readonly(
          "lower", [](const ParameterRef& r) { return Bound(r, false); },
          "A subrange's lower bound; None for other types.")
      .def_property_readonly(
          "upper", [](const ParameterRef& r) { return Bound(r, true); },
          "A subrange's upper bound; None for other types.")
      .def_property_readonly(
          "entries",
          [](const ParameterRef& r) -> py::object {
            Parameter& parameter = Held(r);
            if (parameter.GetType() != PT_ENUM) return py::none();
            ParameterEnum& entries = static_cast<ParameterEnum&>(parameter);
            py::list list;
            // Entries are listed in index order, 0 to GetCount()-1, each as (number, text).
            for (unsigned long i = 0; i < entries.GetCount(); ++i) {
              EnumVal* entry = entries.GetValue(i);
              list.append(py::make_tuple(entry->GetValue(),
                                         TextToPython(entry->GetString(), r.tree->page)));
            }
            return list;
          },
          "An enumeration's entries as (number, text) pairs in order; None for other types.")
      .def_property_readonly(
          "table",
          [](const ParameterRef& r) -> py::object {
            Parameter& parameter = Held(r);
            if (parameter.GetType() != PT_DEVICETABLE) return py::none();
            // The TableRef shares this parameter's tree, so the returned Devices list stays valid
            // as long as the tree does.
            return py::cast(
                TableRef{r.tree, static_cast<ParameterDeviceTable&>(parameter).GetDeviceTable()});
          },
          "A DEVICETABLE's devices (a Devices list); None for other types.")
      .def("__eq__",
           [](const ParameterRef& a, const py::object& b) {
             // Equality compares descriptor pointers, so two wrappers of one descriptor are equal
             // and any non-Parameter compares False. __hash__ uses the same pointer, so the two
             // agree.
             return py::isinstance<ParameterRef>(b) && a.desc == b.cast<const ParameterRef&>().desc;
           })
      .def("__hash__", [](const ParameterRef& r) { return std::hash<const void*>()(r.desc); })
      .def("__repr__", [](const ParameterRef& r) {
        // repr reads the parameter without Held, so a descriptor with no parameter still prints
        // its id and name instead of raising.
        Parameter* parameter = r.desc->GetParameter();
        std::string text = "<korutil.Parameter #" + std::to_string(r.desc->GetId()) + " " +
                           std::string(py::repr(TextToPython(r.desc->GetName(), r.tree->page)));
        if (parameter) {
          const char* type = TypeName(parameter->GetType());
          text += std::string(" ") +
                  (*type ? type : "code " + std::to_string(parameter->GetType())) + " = " +
                  std::string(py::repr(ValueToPython(*parameter, r.tree->page)));
        }
        return text + ">";
      });
}

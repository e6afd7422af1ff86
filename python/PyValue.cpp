// PyValue.cpp - parameter types and values between the library and Python.
//
// A value read is the exact stored bits as a Python value; a value assigned is checked as a
// strict edit would check its text and then stored through the parameter's own SetValue,
// so what is stored is what the library stores.
#include "python/PyTree.h"

#include "param/ParamTypes.h"
#include "tools/ParameterValue.h"
#include "tools/ValueText.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

py::object typeEnum;  // korutil.ParameterType, created at import

template <typename T>
T ValueAs(const unsigned char bytes[8]) {
  T value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

// Stores an accepted text through the parameter's own SetValue.
void StoreText(Parameter& parameter, const std::string& text) {
  std::vector<char> copy = TextBuffer(text);
  parameter.SetValue(copy.data());
}

// Checks `text` as a strict edit does and stores it; ValueError with the edit's message.
void StoreChecked(Parameter& parameter, const std::string& text, bool clamp) {
  ValueEdit edit;
  std::string error;
  if (!PrepareValue(parameter, text, clamp, &edit, &error))
    throw py::value_error(InPythonTerms(error));
  StoreText(parameter, edit.libraryText);
}

std::string TypeLabel(Parameter& parameter) {
  const char* name = TypeName(parameter.GetType());
  return *name ? name : "code " + std::to_string(parameter.GetType());
}

[[noreturn]] void WrongKind(Parameter& parameter, const py::handle& value, const char* wanted) {
  throw py::type_error("a " + TypeLabel(parameter) + " value must be " + wanted + ", not " +
                       std::string(py::str(py::type::handle_of(value).attr("__name__"))));
}

bool IsInt(const py::handle& value) {
  return py::isinstance<py::int_>(value) && !py::isinstance<py::bool_>(value);
}

// An int (or bool) as decimal text, whatever its class's str says.
std::string IntText(const py::handle& value) {
  return py::str(py::reinterpret_borrow<py::object>(value).attr("__index__")()).cast<std::string>();
}

}  // namespace

void RegisterTypes(py::module_& m) {
  py::list members;
  for (int code = 0; code <= PT_DEVICETABLE; ++code)
    members.append(py::make_tuple(TypeName(code), code));
  typeEnum = py::module_::import("enum").attr("IntEnum")("ParameterType", members);
  typeEnum.attr("__module__") = "korutil";
  typeEnum.attr("__doc__") = "The type code of a parameter, as stored in catalogue images.";
  m.attr("ParameterType") = typeEnum;
  // Released with the module's interpreter, not at process exit.
  py::module_::import("atexit").attr("register")(
      py::cpp_function([]() { typeEnum = py::object(); }));
}

py::object TypeObject(int code) {
  if (code < 0 || code > PT_DEVICETABLE) return py::int_(code);
  return typeEnum(code);
}

ParameterType TypeFromPython(const py::handle& type) {
  if (py::isinstance<py::str>(type)) {
    const std::string name = type.cast<std::string>();
    const int code = TypeFromName(name);
    if (code < 0) throw py::value_error("unknown parameter type \"" + name + "\"");
    return static_cast<ParameterType>(code);
  }
  if (!py::isinstance<py::int_>(type) || py::isinstance<py::bool_>(type))
    throw py::type_error("a parameter type is a ParameterType, an int or a name such as \"DINT\"");
  const long long code = type.cast<long long>();
  if (code <= PT_NONE || code > PT_DEVICETABLE)
    throw py::value_error("parameter type " + std::to_string(code) + " is not one of 1..19");
  return static_cast<ParameterType>(code);
}

py::object ValueToPython(Parameter& parameter, CodePage page) {
  const KorParamTypeInfo* row = KorParamType(parameter.GetType());
  switch (row ? row->kind : KPK_NONE) {
    case KPK_BOOL:
      return py::bool_(WholeValue(parameter) != 0);
    case KPK_SIGNED:
    case KPK_UNSIGNED:
    case KPK_BITS:
    case KPK_TIME:
    case KPK_SUBRANGE:
      return py::int_(WholeValue(parameter));
    case KPK_REAL:
    case KPK_SUBRANGE_REAL: {
      unsigned char bytes[8];
      ReadValueBytes(parameter, bytes);
      return py::float_(row->width == 4 ? static_cast<double>(ValueAs<float>(bytes))
                                        : ValueAs<double>(bytes));
    }
    case KPK_STRING:
      return TextToPython(parameter.GetStringValue(), page);
    case KPK_ENUM: {
      // The entry's text; the number itself when no entry has it.
      const int32_t value = static_cast<int32_t>(WholeValue(parameter));
      if (EnumVal* entry = static_cast<ParameterEnum&>(parameter).GetValueByVal(value))
        return TextToPython(entry->GetString(), page);
      return py::int_(value);
    }
    case KPK_DEVICETABLE: {
      ParameterDeviceTable& table = static_cast<ParameterDeviceTable&>(parameter);
      const char* text = table.GetValueText();
      return py::int_(std::stoul(text ? text : "0"));
    }
    default:
      return py::none();
  }
}

void ValueFromPython(Parameter& parameter, const py::handle& value, CodePage page) {
  const ParameterType type = parameter.GetType();
  switch (type) {
    case PT_STRING: {
      std::vector<char> copy = TextBuffer(TextFromPython(value, page, "a STRING value"));
      parameter.SetStringValue(copy.data());
      return;
    }
    case PT_BOOL:
      if (!py::isinstance<py::bool_>(value) && !IsInt(value)) WrongKind(parameter, value, "a bool");
      StoreChecked(parameter, IntText(value), false);
      return;
    case PT_REAL:
    case PT_LREAL:
    case PT_SUBRANGE_REAL:
    case PT_SUBRANGE_LREAL: {
      if (!py::isinstance<py::float_>(value) && !IsInt(value))
        WrongKind(parameter, value, "a float or an int");
      const double number = value.cast<double>();
      if (!std::isfinite(number)) {
        // Infinities and NaN have no value text; plain REAL and LREAL store their bits.
        if (type == PT_SUBRANGE_REAL || type == PT_SUBRANGE_LREAL)
          throw py::value_error(std::string(py::repr(value)) + " is outside every subrange");
        unsigned char bytes[8] = {};
        const float single = static_cast<float>(number);
        if (type == PT_REAL)
          std::memcpy(bytes, &single, sizeof single);
        else
          std::memcpy(bytes, &number, sizeof number);
        WriteValueBytes(parameter, bytes);
        return;
      }
      // repr gives the shortest text that reads back as the same double.
      StoreChecked(parameter, py::repr(py::float_(number)).cast<std::string>(), false);
      return;
    }
    case PT_ENUM: {
      if (py::isinstance<py::str>(value)) {
        StoreChecked(parameter, TextFromPython(value, page, "an ENUM value"), false);
        return;
      }
      if (!IsInt(value)) WrongKind(parameter, value, "an entry's text (str) or its number (int)");
      ParameterEnum& entries = static_cast<ParameterEnum&>(parameter);
      const long long number = value.cast<long long>();
      if (number < INT32_MIN || number > INT32_MAX ||
          !entries.GetValueByVal(static_cast<long>(number)))
        throw py::value_error(std::to_string(number) + " is not the number of an entry; it takes " +
                              AcceptedValues(parameter));
      unsigned char bytes[8] = {};
      const int32_t stored = static_cast<int32_t>(number);
      std::memcpy(bytes, &stored, sizeof stored);
      WriteValueBytes(parameter, bytes);
      return;
    }
    default:
      if (!IsInt(value)) WrongKind(parameter, value, "an int");
      StoreChecked(parameter, IntText(value), false);
      return;
  }
}

// Parameter.set(text, clamp): the strict edit of a text, as "korutil set" makes it.
void SetFromText(Parameter& parameter, const std::string& bytes, bool clamp) {
  StoreChecked(parameter, bytes, clamp);
}

// ParameterSimple.cpp - parameters of the elementary types: texts, setting from text,
// stepping.
#include <korutil/KorString.h>
#include <korutil/Parameter.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "number/CharClass.h"
#include "number/ParseParameterText.h"
#include "number/RealText.h"
#include "param/ParamAccess.h"
#include "param/ParamText.h"

namespace {

typedef KorParamAccess Access;

// The value-text buffer of the class: made at the first GetValueText, released at unload.
KorString& ValueTextBuffer() {
  static KorString buffer;
  return buffer;
}

char* Constant(const char* text) { return const_cast<char*>(text); }

// The real-number text in the buffer, in a block of capacity 100.
char* RealText(double value) {
  KorString& buffer = ValueTextBuffer();
  if (!buffer.Alloc(100, 0, 1)) return Constant("");
  KorFormatRealText(value, buffer);
  return buffer;
}

template <typename T>
char* Formatted(const char* format, T value) {
  KorString& buffer = ValueTextBuffer();
  buffer.Printf(format, value);
  return buffer;
}

// The range of an integer type and the bytes it is stored in; false for the other types.
bool IntegerRange(int code, std::int64_t& lower, std::int64_t& upper, unsigned& width) {
  switch (code) {
    case PT_SINT: lower = -128; upper = 127; width = 1; return true;
    case PT_INT: lower = -32768; upper = 32767; width = 2; return true;
    case PT_DINT: lower = -2147483647 - 1; upper = 2147483647; width = 4; return true;
    case PT_BYTE:
    case PT_USINT: lower = 0; upper = 255; width = 1; return true;
    case PT_WORD:
    case PT_UINT: lower = 0; upper = 65535; width = 2; return true;
    case PT_DWORD:
    case PT_TIME:
    case PT_UDINT: lower = 0; upper = 4294967295ll; width = 4; return true;
    default: return false;
  }
}

// Stores an integer in `width` bytes (1, 2 or 4) from its low bits.
void StoreInteger(Parameter& p, unsigned width, std::int64_t value) {
  switch (width) {
    case 1: Access::SetValue(p, static_cast<std::uint8_t>(value)); break;
    case 2: Access::SetValue(p, static_cast<std::uint16_t>(value)); break;
    case 4: Access::SetValue(p, static_cast<std::uint32_t>(value)); break;
    default: break;
  }
}

// Skips white space at both ends and compares with `word`, ignoring ASCII case.
bool IsWord(const char* text, const char* word) {
  while (KorIsSpace(*text)) ++text;
  const std::size_t length = std::strlen(word);
  for (std::size_t i = 0; i < length; ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != word[i]) return false;
  }
  for (text += length; *text; ++text)
    if (!KorIsSpace(*text)) return false;
  return true;
}

}  // namespace

ParameterSimple::ParameterSimple(ParameterType type) : Parameter(type) {}
ParameterSimple::ParameterSimple(const ParameterSimple& other) : Parameter(other) {}
ParameterSimple& ParameterSimple::operator=(const ParameterSimple& other) {
  Parameter::operator=(other);
  return *this;
}
ParameterSimple::~ParameterSimple() {}

char* ParameterSimple::GetTypeText() {
  switch (m_type) {
    case PT_BOOL: return Constant("BOOL");
    case PT_SINT: return Constant("SINT");
    case PT_INT: return Constant("INT");
    case PT_DINT: return Constant("DINT");
    case PT_BYTE: return Constant("BYTE");
    case PT_WORD: return Constant("WORD");
    case PT_DWORD: return Constant("DWORD");
    case PT_REAL: return Constant("REAL");
    case PT_LREAL: return Constant("LREAL");
    case PT_STRING: return Constant("STRING");
    case PT_TIME: return Constant("TIME");
    case PT_USINT: return Constant("USINT");
    case PT_UINT: return Constant("UINT");
    case PT_UDINT: return Constant("UDINT");
    default: return Constant("");
  }
}

char* ParameterSimple::GetValueText() {
  switch (m_type) {
    case PT_BOOL:
      return Constant(m_abValue[0] ? "True" : "False");
    case PT_SINT:
      return Formatted("%ld", static_cast<long>(Access::Value<std::int8_t>(*this)));
    case PT_INT:
      return Formatted("%ld", static_cast<long>(Access::Value<std::int16_t>(*this)));
    case PT_DINT:
      return Formatted("%ld", static_cast<long>(Access::Value<std::int32_t>(*this)));
    case PT_BYTE:
      return Formatted("16#%02lX", static_cast<unsigned long>(m_abValue[0]));
    case PT_WORD:
      return Formatted("16#%04lX", static_cast<unsigned long>(Access::Value<std::uint16_t>(*this)));
    case PT_DWORD:
      return Formatted("16#%08lX", static_cast<unsigned long>(Access::Value<std::uint32_t>(*this)));
    case PT_REAL:
      return RealText(Access::Value<float>(*this));
    case PT_LREAL:
      return RealText(Access::Value<double>(*this));
    case PT_STRING: {
      char* text = GetStringValue();
      if (!*text) return Constant("");
      KorString& buffer = ValueTextBuffer();
      buffer.SetText(text);
      return buffer;
    }
    case PT_TIME:
      return Formatted("%lums", static_cast<unsigned long>(Access::Value<std::uint32_t>(*this)));
    case PT_USINT:
      return Formatted("%lu", static_cast<unsigned long>(m_abValue[0]));
    case PT_UINT:
      return Formatted("%lu", static_cast<unsigned long>(Access::Value<std::uint16_t>(*this)));
    case PT_UDINT:
      return Formatted("%lu", static_cast<unsigned long>(Access::Value<std::uint32_t>(*this)));
    default:
      return Constant("");
  }
}

void ParameterSimple::SetValue(char* text) {
  switch (m_type) {
    case PT_STRING:
      SetStringValue(text);
      return;
    case PT_BOOL: {
      // "True" and "False" in any case, else any non-zero number is true.
      const char* t = text ? text : "";
      if (IsWord(t, "true"))
        m_abValue[0] = 1;
      else if (IsWord(t, "false"))
        m_abValue[0] = 0;
      else
        m_abValue[0] = ParseParameterText(t) != 0 ? 1 : 0;
      return;
    }
    case PT_REAL:
      Access::SetValue(*this, KorRoundToSingle(ParseParameterText(text)));
      return;
    case PT_LREAL:
      Access::SetValue(*this, ParseParameterText(text));
      return;
    default:
      break;
  }
  std::int64_t lower, upper;
  unsigned width;
  if (!IntegerRange(m_type, lower, upper, width)) return;
  std::int64_t whole;
  if (ParseParameterInteger(text, whole)) {
    // Exact, and on the same side of every limit as its double would be.
    StoreInteger(*this, width, whole > upper ? upper : whole < lower ? lower : whole);
    return;
  }
  double v = ParseParameterText(text);
  if (v > static_cast<double>(upper)) v = static_cast<double>(upper);
  if (v < static_cast<double>(lower)) v = static_cast<double>(lower);
  StoreInteger(*this, width, static_cast<std::int64_t>(std::trunc(v)));
}

void ParameterSimple::Inc(long step) {
  const std::int32_t s = KorParamStep32(step);
  switch (m_type) {
    case PT_BOOL:
      if (s) m_abValue[0] = m_abValue[0] ? 0 : 1;
      return;
    case PT_SINT: case PT_BYTE: case PT_USINT:
      Access::SetValue(*this, static_cast<std::uint8_t>(m_abValue[0] + static_cast<std::uint32_t>(s)));
      return;
    case PT_INT: case PT_WORD: case PT_UINT:
      Access::SetValue(*this, static_cast<std::uint16_t>(Access::Value<std::uint16_t>(*this) +
                                                         static_cast<std::uint32_t>(s)));
      return;
    case PT_DINT: case PT_DWORD: case PT_TIME: case PT_UDINT:
      Access::SetValue(*this, static_cast<std::uint32_t>(Access::Value<std::uint32_t>(*this) +
                                                         static_cast<std::uint32_t>(s)));
      return;
    default:
      return;
  }
}

void ParameterSimple::First() {
  std::int64_t lower, upper;
  unsigned width;
  if (m_type == PT_BOOL)
    m_abValue[0] = 0;
  else if (IntegerRange(m_type, lower, upper, width))
    StoreInteger(*this, width, lower);
}

void ParameterSimple::Last() {
  std::int64_t lower, upper;
  unsigned width;
  if (m_type == PT_BOOL)
    m_abValue[0] = 1;
  else if (IntegerRange(m_type, lower, upper, width))
    StoreInteger(*this, width, upper);
}

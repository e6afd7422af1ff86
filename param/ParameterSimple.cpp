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
#include "param/ParamTypes.h"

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

// Stores an integer in `width` bytes (1, 2 or 4) from its low bits.
void StoreInteger(Parameter& p, unsigned width, std::int64_t value) {
  switch (width) {
    case 1:
      Access::SetValue(p, static_cast<std::uint8_t>(value));
      break;
    case 2:
      Access::SetValue(p, static_cast<std::uint16_t>(value));
      break;
    case 4:
      Access::SetValue(p, static_cast<std::uint32_t>(value));
      break;
    default:
      break;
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

// The row of an elementary type code, or null for a code this class does not hold.
const KorParamTypeInfo* ElementaryType(int code) {
  const KorParamTypeInfo* row = KorParamType(code);
  return row && KorParamIsElementary(*row) ? row : nullptr;
}

// The stored integer of `width` bytes (1, 2 or 4), sign-extended when `isSigned`.
std::int64_t StoredInteger(const Parameter& p, unsigned width, bool isSigned) {
  switch (width) {
    case 1:
      return isSigned ? std::int64_t{Access::Value<std::int8_t>(p)}
                      : std::int64_t{Access::Value<std::uint8_t>(p)};
    case 2:
      return isSigned ? std::int64_t{Access::Value<std::int16_t>(p)}
                      : std::int64_t{Access::Value<std::uint16_t>(p)};
    default:
      return isSigned ? std::int64_t{Access::Value<std::int32_t>(p)}
                      : std::int64_t{Access::Value<std::uint32_t>(p)};
  }
}

// SetValue for the texts and types that it does not read itself: texts of an integer type
// that SetWholeQuick turns down, STRING and BOOL; nothing for the other codes.
__attribute__((noinline)) void SetFromText(Parameter& p, char* text) {
  switch (p.GetType()) {
    case PT_STRING:
      p.SetStringValue(text);
      return;
    case PT_BOOL: {
      // "True" and "False" in any case, else any non-zero number is true.
      const char* t = text ? text : "";
      std::uint8_t truth;
      if (IsWord(t, "true"))
        truth = 1;
      else if (IsWord(t, "false"))
        truth = 0;
      else
        truth = ParseParameterText(t) != 0 ? 1 : 0;
      Access::SetValue(p, truth);
      return;
    }
    default:
      break;
  }
  const KorParamTypeInfo* row = KorParamType(p.GetType());
  if (!row || !KorParamIsInteger(*row)) return;
  const std::int64_t lower = row->lower, upper = row->upper;
  std::int64_t whole;
  if (ParseParameterInteger(text, whole)) {
    // Exact, and on the same side of every limit as its double would be.
    StoreInteger(p, row->width, whole > upper ? upper : whole < lower ? lower : whole);
    return;
  }
  double v = ParseParameterText(text);
  if (v > static_cast<double>(upper)) v = static_cast<double>(upper);
  if (v < static_cast<double>(lower)) v = static_cast<double>(lower);
  StoreInteger(p, row->width, static_cast<std::int64_t>(std::trunc(v)));
}

// SetValue of the real types. Out of line, so that SetValue itself keeps no register across
// a call.
__attribute__((noinline)) void SetReal(Parameter& p, const char* text) {
  Access::SetValue(p, KorRoundToSingle(ParseParameterText(text)));
}
__attribute__((noinline)) void SetLReal(Parameter& p, const char* text) {
  Access::SetValue(p, ParseParameterText(text));
}

// The value types of the stored widths.
template <unsigned Width>
struct StoredWord;
template <>
struct StoredWord<1> {
  typedef std::uint8_t Type;
};
template <>
struct StoredWord<2> {
  typedef std::uint16_t Type;
};
template <>
struct StoredWord<4> {
  typedef std::uint32_t Type;
};

// Whether two integer types store the same width and range, so that SetValue can share code.
constexpr bool SameWhole(int a, int b) {
  return kKorParamTypes[a].width == kKorParamTypes[b].width &&
         kKorParamTypes[a].lower == kKorParamTypes[b].lower &&
         kKorParamTypes[a].upper == kKorParamTypes[b].upper;
}
static_assert(SameWhole(PT_BYTE, PT_USINT) && SameWhole(PT_WORD, PT_UINT) &&
                  SameWhole(PT_DWORD, PT_TIME) && SameWhole(PT_DWORD, PT_UDINT),
              "the types that share a case of SetValue");

// SetValue of the integer type `Code` for a text that ParseParameterIntegerQuick takes: reads,
// limits and stores it, and is true; false for every other text, which changes nothing. A
// number of up to 7 digits is limited only at the ends of the range it can reach.
template <int Code>
inline bool SetWholeQuick(Parameter& p, const char* text) {
  constexpr std::int64_t lower = kKorParamTypes[Code].lower, upper = kKorParamTypes[Code].upper;
  const std::int64_t kShortLimit = 9999999;  // the largest number of 7 digits
  std::int64_t whole;
  const int taken = ParseParameterIntegerQuick(text, whole);
  if (!taken) return false;
  if (taken != 1 || upper < kShortLimit) whole = whole > upper ? upper : whole;
  if (taken != 1 || lower > -kShortLimit) whole = whole < lower ? lower : whole;
  Access::SetValue(p, static_cast<typename StoredWord<kKorParamTypes[Code].width>::Type>(whole));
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
  const KorParamTypeInfo* row = ElementaryType(m_type);
  return Constant(row ? row->name : "");
}

char* ParameterSimple::GetValueText() {
  const KorParamTypeInfo* row = ElementaryType(m_type);
  if (!row) return Constant("");
  switch (row->kind) {
    case KPK_BOOL:
      return Constant(m_abValue[0] ? "True" : "False");
    case KPK_SIGNED:
      return Formatted("%ld", static_cast<long>(StoredInteger(*this, row->width, true)));
    case KPK_BITS:  // every hexadecimal digit of the width
      return Formatted(row->width == 1   ? "16#%02lX"
                       : row->width == 2 ? "16#%04lX"
                                         : "16#%08lX",
                       static_cast<unsigned long>(StoredInteger(*this, row->width, false)));
    case KPK_UNSIGNED:
      return Formatted("%lu", static_cast<unsigned long>(StoredInteger(*this, row->width, false)));
    case KPK_TIME:
      return Formatted("%lums",
                       static_cast<unsigned long>(StoredInteger(*this, row->width, false)));
    case KPK_REAL:
      return row->width == 4 ? RealText(Access::Value<float>(*this))
                             : RealText(Access::Value<double>(*this));
    default: {  // KPK_STRING
      char* text = GetStringValue();
      if (!*text) return Constant("");
      KorString& buffer = ValueTextBuffer();
      buffer.SetText(text);
      return buffer;
    }
  }
}

void ParameterSimple::SetValue(char* text) {
  // Plain decimal texts of the integer types are read and stored in line, with the type's
  // width and range as constants; every other text and type goes to a function of its own.
  // Types of one width and range share their code.
  switch (m_type) {
    case PT_SINT:
      if (SetWholeQuick<PT_SINT>(*this, text)) return;
      break;
    case PT_INT:
      if (SetWholeQuick<PT_INT>(*this, text)) return;
      break;
    case PT_DINT:
      if (SetWholeQuick<PT_DINT>(*this, text)) return;
      break;
    case PT_BYTE:
    case PT_USINT:
      if (SetWholeQuick<PT_BYTE>(*this, text)) return;
      break;
    case PT_WORD:
    case PT_UINT:
      if (SetWholeQuick<PT_WORD>(*this, text)) return;
      break;
    case PT_DWORD:
    case PT_TIME:
    case PT_UDINT:
      if (SetWholeQuick<PT_DWORD>(*this, text)) return;
      break;
    case PT_REAL:
      return SetReal(*this, text);
    case PT_LREAL:
      return SetLReal(*this, text);
    default:
      break;
  }
  SetFromText(*this, text);
}

void ParameterSimple::Inc(long step) {
  const KorParamTypeInfo* row = KorParamType(m_type);
  if (!row) return;
  const std::uint32_t s = static_cast<std::uint32_t>(KorParamStep32(step));
  if (row->kind == KPK_BOOL) {
    if (s) m_abValue[0] = m_abValue[0] ? 0 : 1;
  } else if (KorParamIsInteger(*row)) {  // wraps around within the width
    StoreInteger(*this, row->width, StoredInteger(*this, row->width, false) + s);
  }
}

void ParameterSimple::First() {
  const KorParamTypeInfo* row = KorParamType(m_type);
  if (row && (row->kind == KPK_BOOL || KorParamIsInteger(*row)))
    StoreInteger(*this, row->width, row->lower);
}

void ParameterSimple::Last() {
  const KorParamTypeInfo* row = KorParamType(m_type);
  if (row && (row->kind == KPK_BOOL || KorParamIsInteger(*row)))
    StoreInteger(*this, row->width, row->upper);
}

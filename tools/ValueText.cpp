// ValueText.cpp - strict value texts: which texts a parameter accepts, and what it stores.
#include "tools/ValueText.h"

#include "tools/ParameterValue.h"

#include "param/ParamTypes.h"

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Only `text` is lowered, so `word` must be given in lower case; for example "TRUE" matches "true"
// but never "True". Lengths are compared first, so a prefix never matches.
bool SameWord(const std::string& text, const char* word) {
  if (text.size() != std::strlen(word)) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
  return true;
}

// A whole number: optional sign and decimal digits, or 2#, 8#, 16# and digits of that base
// (no sign, either letter case). Magnitudes beyond 2^62 are held as 2^62, which is out of
// every range. False when the text is anything else.
bool ParseWhole(const std::string& text, long long* value) {
  // Once the magnitude passes kHuge/16 it becomes kHuge and stays there, because kHuge is above
  // kHuge/16. So `magnitude * base + digit` can never overflow in any base.
  const long long kHuge = 1LL << 62;
  size_t i = 0;
  int base = 10;
  bool negative = false;
  // A '#' makes the text before it choose the base, and that path never looks for a sign. So
  // "-16#F" fails because its prefix "-16" is none of "2", "8" or "16".
  const size_t hash = text.find('#');
  if (hash != std::string::npos) {
    const std::string prefix = text.substr(0, hash);
    if (prefix == "2")
      base = 2;
    else if (prefix == "8")
      base = 8;
    else if (prefix == "16")
      base = 16;
    else
      return false;
    i = hash + 1;
  } else if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    i = 1;
  }
  // Refuses texts with no digits after the prefix or sign, such as "", "+" and "16#".
  if (i >= text.size()) return false;
  long long magnitude = 0;
  for (; i < text.size(); ++i) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    int digit;
    if (IsDigit(c))
      digit = c - '0';
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else
      return false;
    // For example, "16#FF" gives base 16 and digits 15, 15, so 15*16+15 = 255. "8#9" is refused
    // because 9 >= 8, and "12a" is refused in base 10.
    if (digit >= base) return false;
    magnitude = magnitude > kHuge / 16 ? kHuge : magnitude * base + digit;
  }
  *value = negative ? -magnitude : magnitude;
  return true;
}

// A decimal real number: optional sign, digits with an optional point (at least one digit),
// optional exponent. Converted with the C library in the "C" locale's notation.
bool ParseReal(const std::string& text, double* value, bool* overflow) {
  // The grammar is checked by hand first, so strtod only sees a text it reads whole. "1." and ".5"
  // pass, while ".", "1e", "1e+" and any trailing character fail.
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t exponent = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++exponent;
    if (exponent == 0) return false;
  }
  if (i != text.size()) return false;
  // errno is cleared so that ERANGE can only come from this strtod. Only an infinite result counts
  // as overflow; an ERANGE with a finite, underflowed result does not.
  errno = 0;
  *value = std::strtod(text.c_str(), nullptr);
  *overflow = errno == ERANGE && std::isinf(*value);
  return true;
}

// A time span in milliseconds: digits with an optional "ms", or T# / TIME# and components
// (a number, possibly with a fraction, then d, h, m, s or ms; largest unit first; "_"
// may separate components). False when the text is no time; *whole false when the span is
// not a whole number of milliseconds.
bool ParseTime(const std::string& text, double* milliseconds, bool* whole) {
  *whole = true;
  std::string rest = text;
  size_t hash = rest.find('#');
  // Without '#' the text is plain milliseconds. A trailing "ms" in any case is cut, but "ms" alone
  // is not cut because of the size > 2 check. A sign is refused, and what is left must be a
  // decimal whole number: "1500ms" gives 1500.
  if (hash == std::string::npos) {
    if (rest.size() > 2 && SameWord(rest.substr(rest.size() - 2), "ms"))
      rest.erase(rest.size() - 2);
    long long value;
    if (rest.empty() || rest[0] == '+' || rest[0] == '-' || rest.find('#') != std::string::npos ||
        !ParseWhole(rest, &value))
      return false;
    *milliseconds = static_cast<double>(value);
    return true;
  }
  // The prefix before '#' must be "t" or "time" in any letter case, so "Time#5s" passes and "X#5s"
  // fails.
  if (!SameWord(rest.substr(0, hash), "t") && !SameWord(rest.substr(0, hash), "time")) return false;
  rest.erase(0, hash + 1);
  // In the order they must come in; "ms" is tried before "m".
  struct Unit {
    const char* name;
    double milliseconds;
    int rank;
  } const units[] = {{"d", 86400000.0, 0},
                     {"h", 3600000.0, 1},
                     {"ms", 1.0, 4},
                     {"m", 60000.0, 2},
                     {"s", 1000.0, 3}};
  int last = -1;
  double total = 0;
  size_t i = 0;
  bool any = false;
  while (i < rest.size()) {
    // One '_' is skipped only between components, so "T#_1s" and "T#1s__2ms" fail at the number
    // scan.
    if (any && rest[i] == '_') ++i;
    const size_t start = i;
    while (i < rest.size() && (IsDigit(rest[i]) || rest[i] == '.')) ++i;
    if (i == start) return false;
    bool overflow = false;
    double number;
    if (!ParseReal(rest.substr(start, i - start), &number, &overflow) || overflow) return false;
    const Unit* unit = nullptr;
    for (const Unit& u : units) {
      const size_t n = std::strlen(u.name);
      // The size check keeps substr inside the text, so a trailing "m" is not tested against "ms".
      if (rest.size() - i >= n && SameWord(rest.substr(i, n), u.name)) {
        unit = &u;
        break;
      }
    }
    // Ranks must rise strictly, so "T#30s1m" and "T#1m1m" are refused, as is a number with no unit
    // after it.
    if (!unit || unit->rank <= last) return false;
    i += std::strlen(unit->name);
    last = unit->rank;
    // For example, "T#1m30s" gives 1×60000 + 30×1000 = 90000. "T#1.5s" gives 1500, a whole number,
    // while "T#0.0005s" gives 0.5 and so clears *whole.
    total += number * unit->milliseconds;
    any = true;
  }
  // "T#" with nothing after it never enters the loop and is refused here.
  if (!any) return false;
  *whole = total == std::floor(total);
  *milliseconds = total;
  return true;
}

std::string Decimal(long long value) { return std::to_string(value); }

// The shortest text that reads back as exactly `value` (as a float when `single`), without
// an exponent for whole numbers below 10^17.
std::string RealText(double value, bool single) {
  // Tries 1 to 17 significant digits and keeps the first that reads back equal; 17 always suffices
  // for a double. For example, 0.1 stops at "%.1g" with "0.1".
  char text[40];
  int digits = 1;
  for (; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    const double back = std::strtod(text, nullptr);
    if (single ? static_cast<float>(back) == static_cast<float>(value) : back == value) break;
  }
  const double magnitude = std::fabs(value);
  // %g turns to an exponent when the number has more integer digits than the precision. So 100000
  // stops at 1 digit as "1e+05"; here whole = floor(5)+1 = 6 > 1, and it is printed again with
  // "%.6g" as "100000".
  if (magnitude >= 1 && magnitude < 1e17) {
    const int whole = static_cast<int>(std::floor(std::log10(magnitude))) + 1;
    if (whole > digits) std::snprintf(text, sizeof text, "%.*g", whole, value);
  }
  return text;
}

std::string WholeRange(long long lowest, long long highest) {
  return Decimal(lowest) + ".." + Decimal(highest);
}

// Returns false so that callers can write `return Refuse(...)` directly.
bool Refuse(std::string* error, const std::string& text, const std::string& what) {
  *error = "\"" + text + "\" is not " + what;
  return false;
}

// A whole value within lowest..highest (library order of limiting: lower bound first).
bool WholeValue(const std::string& text, long long value, long long lowest, long long highest,
                bool clamp, ValueEdit* edit, std::string* error) {
  // An in-range value is handed on in canonical decimal, so "16#FF" reaches SetValue as "255".
  if (value >= lowest && value <= highest) {
    edit->libraryText = Decimal(value);
    return true;
  }
  const std::string range = WholeRange(lowest, highest);
  if (!clamp) {
    *error = text + " is out of range (" + range + "); --clamp stores the nearest value";
    return false;
  }
  // The lower bound is applied first, then the upper. For example, 99999 in 0..3000 gives 3000 and
  // the note "99999 is outside 0..3000, limited to 3000".
  long long limited = value < lowest ? lowest : value;
  if (limited > highest) limited = highest;
  edit->libraryText = Decimal(limited);
  edit->limited = text + " is outside " + range + ", limited to " + Decimal(limited);
  return true;
}

// The largest finite value of a real type of the row's width (4: REAL, 8: LREAL).
double RealLimit(const KorParamTypeInfo& row) { return row.width == 4 ? FLT_MAX : DBL_MAX; }

// The bounds of a real subrange in its own precision; false when the parameter is not the
// subrange class of its row.
bool RealBounds(Parameter& parameter, const KorParamTypeInfo& row, double* lower, double* upper) {
  // The row's width chooses which subrange class is expected. On a mismatch the bounds are left
  // untouched, which PrepareValue relies on when it presets them to the type's limits.
  if (row.width == 4) {
    if (ParameterSubRangeReal* range = dynamic_cast<ParameterSubRangeReal*>(&parameter)) {
      *lower = range->GetLower(), *upper = range->GetUpper();
      return true;
    }
  } else if (ParameterSubRangeLReal* range = dynamic_cast<ParameterSubRangeLReal*>(&parameter)) {
    *lower = range->GetLower(), *upper = range->GetUpper();
    return true;
  }
  return false;
}

const char kWholeForms[] = " (decimal, or 2#, 8#, 16# and digits)";

}  // namespace

// With no row the switch takes KPK_NONE. Any kind whose parameter fails its cast breaks out to the
// closing "nothing" text.
std::string AcceptedValues(Parameter& parameter) {
  const KorParamTypeInfo* row = KorParamType(parameter.GetType());
  switch (row ? row->kind : KPK_NONE) {
    case KPK_BOOL:
      return "True or False (or 1 or 0)";
    case KPK_STRING:
      return "any text";
    case KPK_TIME:
      return "a time: milliseconds (1500, 1500ms) or T#1m30s, TIME#250ms";
    case KPK_REAL:
      // Every finite double is an LREAL; a REAL is limited to single precision's range.
      return row->width == 4
                 ? "a real number (2.5, -1e3) within the range of " + std::string(row->name)
                 : "a real number (2.5, -1e3)";
    case KPK_SUBRANGE_REAL: {
      double lower, upper;
      if (RealBounds(parameter, *row, &lower, &upper))
        return "a real number within " + RealText(lower, row->width == 4) + ".." +
               RealText(upper, row->width == 4);
      break;
    }
    case KPK_SUBRANGE:
      if (ParameterSubRange* range = dynamic_cast<ParameterSubRange*>(&parameter))
        return "a whole number within " + WholeRange(range->GetLower(), range->GetUpper()) +
               kWholeForms;
      break;
    case KPK_ENUM:
      if (ParameterEnum* list = dynamic_cast<ParameterEnum*>(&parameter)) {
        std::string entries;
        // Entries are joined with ", ", and an enum with no entries reads "(none)".
        for (unsigned long i = 0; i < list->GetCount(); ++i)
          entries += (i ? ", " : "") + std::string(list->GetValue(i)->GetString());
        return "one of the entries: " + (entries.empty() ? std::string("(none)") : entries);
      }
      break;
    case KPK_DEVICETABLE:
      if (ParameterDeviceTable* table = dynamic_cast<ParameterDeviceTable*>(&parameter)) {
        const unsigned long count = table->GetDeviceTable()->GetCount();
        // Zero is checked first because count is unsigned, so count - 1 would wrap.
        return count == 0 ? std::string("nothing (the table holds no devices)")
                          : "a device index 0.." + std::to_string(count - 1);
      }
      break;
    case KPK_SIGNED:
    case KPK_UNSIGNED:
    case KPK_BITS:
      return "a whole number " + WholeRange(row->lower, row->upper) + kWholeForms;
    case KPK_NONE:
      break;
  }
  return "nothing (the type holds no value)";
}

bool PrepareValue(Parameter& parameter, const std::string& text, bool clamp, ValueEdit* edit,
                  std::string* error) {
  *edit = ValueEdit();
  const KorParamTypeInfo* row = KorParamType(parameter.GetType());
  // The accepted text is built once and reused by every refusal message below.
  const std::string accepts = AcceptedValues(parameter);
  const std::string what =
      (row ? "a value of " + std::string(row->name) : std::string("a value of this type")) +
      ": it takes " + accepts;
  long long whole = 0;
  switch (row ? row->kind : KPK_NONE) {
    case KPK_STRING:
      edit->libraryText = text;
      return true;
    case KPK_BOOL:
      if (SameWord(text, "true") || text == "1")
        edit->libraryText = "True";
      else if (SameWord(text, "false") || text == "0")
        edit->libraryText = "False";
      else
        return Refuse(error, text, what);
      return true;
    case KPK_TIME: {
      double milliseconds;
      bool exact;
      if (!ParseTime(text, &milliseconds, &exact)) return Refuse(error, text, what);
      if (!exact) {
        *error = "\"" + text + "\" is not a whole number of milliseconds (" + row->name +
                 " counts milliseconds)";
        return false;
      }
      // Converting a double beyond long long's range is undefined, so very large spans become 2^62
      // first, which is above any bound. Neither time form takes a sign, so the value is never
      // negative.
      const long long value =
          milliseconds > 9e18 ? (1LL << 62) : static_cast<long long>(milliseconds);
      // An unclamped span that is too large gets a message with the range also given in days.
      // Clamped or in-range values go on to WholeValue.
      if (value > row->upper && !clamp) {
        char days[32];
        std::snprintf(days, sizeof days, "%.1f", static_cast<double>(row->upper) / 86400000.0);
        *error = text + " is out of range for " + row->name + " (" +
                 WholeRange(row->lower, row->upper) + " ms, about " + days +
                 " days); --clamp stores the nearest value";
        return false;
      }
      return WholeValue(text, value, row->lower, row->upper, clamp, edit, error);
    }
    case KPK_REAL:
    case KPK_SUBRANGE_REAL: {
      double value;
      bool overflow;
      if (!ParseReal(text, &value, &overflow)) return Refuse(error, text, what);
      const bool single = row->width == 4;
      double lower = -RealLimit(*row), upper = RealLimit(*row);
      // For a subrange, the bounds replace the type limits only when the cast in RealBounds
      // succeeds.
      if (row->kind == KPK_SUBRANGE_REAL) RealBounds(parameter, *row, &lower, &upper);
      // The library compares a REAL subrange in single precision: do the same.
      const double stored = single ? static_cast<double>(static_cast<float>(value)) : value;
      // The unrounded value is tested against the type's largest finite value. This means a REAL
      // text beyond FLT_MAX counts as beyond even if rounding it to float were finite.
      const bool beyond = overflow || std::fabs(value) > RealLimit(*row);
      // The comparisons are written negated, so a bound is passed only by a value strictly outside
      // it.
      const bool inside = !beyond && !(stored < lower) && !(stored > upper);
      if (inside) {
        // An accepted real is handed on exactly as written, not reformatted.
        edit->libraryText = text;
        return true;
      }
      const std::string range = RealText(lower, single) + ".." + RealText(upper, single);
      if (!clamp) {
        *error = text + " is out of range (" + range + "); --clamp stores the nearest value";
        return false;
      }
      // A value beyond the type takes the bound on the side of its sign; text[0] exists because
      // ParseReal needs a digit. Otherwise the rounded value is clamped. For example, a REAL
      // subrange 0..10 given "12.5" stores "10".
      double limited = beyond ? (text[0] == '-' ? lower : upper) : stored;
      if (limited < lower) limited = lower;
      if (limited > upper) limited = upper;
      edit->libraryText = RealText(limited, single);
      edit->limited = text + " is outside " + range + ", limited to " + edit->libraryText;
      return true;
    }
    case KPK_ENUM: {
      ParameterEnum* list = dynamic_cast<ParameterEnum*>(&parameter);
      // Find is given a char* to a NUL-terminated copy of the text. A result of GetCount or more
      // means no entry matched; a failed cast is refused the same way.
      std::vector<char> copy(text.begin(), text.end());
      copy.push_back('\0');
      if (!list || list->Find(copy.data()) >= list->GetCount()) {
        *error = "\"" + text + "\" is not an entry: it takes " + accepts;
        return false;
      }
      edit->libraryText = text;
      return true;
    }
    case KPK_DEVICETABLE: {
      ParameterDeviceTable* table = dynamic_cast<ParameterDeviceTable*>(&parameter);
      const long long count =
          table ? static_cast<long long>(table->GetDeviceTable()->GetCount()) : 0;
      // '#' forms are refused, so only decimal indexes pass. "-1" parses but fails the range check
      // that follows.
      if (text.find('#') != std::string::npos || !ParseWhole(text, &whole))
        return Refuse(error, text, what);
      if (whole < 0 || whole >= count) {
        *error = text + " is not a device index: it takes " + accepts;
        return false;
      }
      edit->libraryText = Decimal(whole);
      return true;
    }
    case KPK_SUBRANGE: {
      long long lowest = 0, highest = 0;
      // If the cast fails the bounds stay 0..0, so only 0 is accepted.
      if (ParameterSubRange* range = dynamic_cast<ParameterSubRange*>(&parameter)) {
        lowest = range->GetLower();
        highest = range->GetUpper();
      }
      if (!ParseWhole(text, &whole)) return Refuse(error, text, what);
      return WholeValue(text, whole, lowest, highest, clamp, edit, error);
    }
    case KPK_SIGNED:
    case KPK_UNSIGNED:
    case KPK_BITS:
      // Plain integer and bit types are checked against the bounds stored in their type row.
      if (!ParseWhole(text, &whole)) return Refuse(error, text, what);
      return WholeValue(text, whole, row->lower, row->upper, clamp, edit, error);
    case KPK_NONE:
      break;
  }
  *error = "the parameter's type holds no value";
  return false;
}

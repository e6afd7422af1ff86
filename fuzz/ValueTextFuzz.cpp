// ValueTextFuzz.cpp - libFuzzer target for the value texts: GUID text, the parameter text
// parser, and setting every parameter class from text.
//
// The first input byte picks the operation, the next bytes its settings (type code, bounds,
// entries, step), and the rest is the text, copied to an exact-size buffer. Each operation is
// checked against a model written here from the documented rules:
// - KorUtilStringToGUID: result and all 16 bytes as the model's, nothing written past them;
// - ParseParameterText: the decimal form as the C library's strtod of the same decimal
//   prefix, the based forms as 32-bit strtoul; never NaN;
// - SetValue: the stored value (read from the saved image) is the model's, always within the
//   type's range or the bounds, and the value text reads back as the stored value;
// - Inc on subranges, enumerations and device-table parameters lands where the model says;
// - the real-number text of any double or widened single is the model's (exact expansion,
//   half-up rounding) and reads back within half a unit of its last digit.
// A violation aborts.
#include <korutil/Device.h>
#include <korutil/KorFrame.h>
#include <korutil/Parameter.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzRequire.h"
#include "number/ParseParameterText.h"
#include "number/RealText.h"

namespace {

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// strtoul with a 32-bit unsigned long, built on the C library's strtoull: blanks and a sign
// are taken here, the digits (and a "0x" for base 16) by strtoull. `*end` is `text` when no
// digit was read. A magnitude past 32 bits reads as 0xFFFFFFFF whatever the sign.
std::uint32_t Strtoul32(const char* text, const char** end, int base) {
  const char* p = text;
  while (IsBlank(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  *end = text;
  if (IsBlank(*p) || *p == '+' || *p == '-') return 0;
  char* stop = 0;
  errno = 0;
  const unsigned long long magnitude = std::strtoull(p, &stop, base);
  if (stop == p) return 0;
  *end = stop;
  if (errno == ERANGE || magnitude > 0xFFFFFFFFull) return 0xFFFFFFFFu;
  const std::uint32_t value = static_cast<std::uint32_t>(magnitude);
  return negative ? 0u - value : value;
}

// ---- GUID text -------------------------------------------------------------------------

struct GuidModel {
  int result;
  unsigned char bytes[16];
};

GuidModel ModelGuid(const std::string& input) {
  GuidModel model;
  model.result = 0;
  std::memset(model.bytes, 0, sizeof model.bytes);
  std::string text = input;
  if (text.size() >= 2 && text[0] == '{' && text[text.size() - 1] == '}')
    text = text.substr(1, text.size() - 2);
  if (text.size() != 36) return model;
  const char* p = text.c_str();
  const char* end;
  const std::uint32_t data1 = Strtoul32(p, &end, 16);
  if (*end != '-') return model;
  std::memcpy(model.bytes, &data1, 4);
  p = end + 1;
  const std::uint16_t data2 = static_cast<std::uint16_t>(Strtoul32(p, &end, 16));
  if (*end != '-') return model;
  std::memcpy(model.bytes + 4, &data2, 2);
  p = end + 1;
  const std::uint16_t data3 = static_cast<std::uint16_t>(Strtoul32(p, &end, 16));
  if (*end != '-') return model;
  std::memcpy(model.bytes + 6, &data3, 2);
  p = end + 1;
  std::string pair;
  int next = 8;
  for (; *p; ++p) {
    if (*p == '-') continue;
    pair += *p;
    if (pair.size() < 2) continue;
    const std::uint32_t byte = Strtoul32(pair.c_str(), &end, 16);
    if (end != pair.c_str() + 2) return model;
    if (next == 16) return model;
    model.bytes[next++] = static_cast<unsigned char>(byte);
    pair.clear();
  }
  model.result = 1;
  return model;
}

void CheckGuid(const std::string& text) {
  std::vector<char> copy(text.begin(), text.end());
  copy.push_back(0);
  // The GUID sits between guard bytes in one heap block: a write past either end shows.
  std::vector<unsigned char> block(16 + 2 * 8, 0x5A);
  GUID* guid = reinterpret_cast<GUID*>(block.data() + 8);
  static_assert(sizeof(GUID) == 16, "GUID is 16 bytes");
  const int result = KorUtilStringToGUID(copy.data(), guid);
  const GuidModel model = ModelGuid(text);
  Require(result == model.result);
  Require(std::memcmp(block.data() + 8, model.bytes, 16) == 0);
  for (int i = 0; i < 8; ++i) Require(block[i] == 0x5A && block[24 + i] == 0x5A);
  Require(std::string(copy.data()) == text);  // the text is not changed
}

// ---- ParseParameterText ----------------------------------------------------------------

// The decimal form: strtod of the longest prefix that is a plain decimal number (sign,
// digits, point, exponent); the C library's hexadecimal, infinity and NaN forms are not
// numbers here, so the prefix ends where strtod would have begun one of them.
double ModelDecimal(const char* text) {
  char* end = 0;
  std::strtod(text, &end);
  std::string prefix(text, static_cast<const char*>(end));
  const std::size_t cut = prefix.find_first_of("xXiInNpP");
  if (cut != std::string::npos) prefix.resize(cut);
  if (prefix.empty()) return 0;
  return std::strtod(prefix.c_str(), 0);
}

double ModelParse(const std::string& text) {
  const std::size_t hash = text.find('#');
  if (hash == std::string::npos) return ModelDecimal(text.c_str());
  const std::string before = text.substr(0, hash);
  const char* end;
  const std::uint32_t base = Strtoul32(before.c_str(), &end, 10);
  if (base != 2 && base != 8 && base != 16) return 0;
  const std::string digits = text.substr(hash + 1);
  return static_cast<double>(Strtoul32(digits.c_str(), &end, static_cast<int>(base)));
}

bool SameNumber(double a, double b) { return a == b && std::signbit(a) == std::signbit(b); }

double CheckedParse(const std::string& text) {
  std::vector<char> copy(text.begin(), text.end());
  copy.push_back(0);
  const double value = ParseParameterText(copy.data());
  Require(!std::isnan(value));
  Require(SameNumber(value, ModelParse(text)));
  return value;
}

// ---- Real-number text -------------------------------------------------------------------

// The display text of a finite or infinite double, from the C library's exact decimal
// expansion: 10 significant digits, the tenth rounded half up (so only the eleventh digit
// decides); fixed form for decimal exponents -1 to 9 of the rounded value, else "d.ddddddddd"
// with "e", a sign and at least three exponent digits; zeros at the end of the fraction cut,
// the point kept.
std::string ModelRealText(double value) {
  if (std::isnan(value)) return "nan";
  std::string text = value < 0 ? "-" : "";
  if (std::isinf(value)) return text + "inf";
  std::string digits;
  int x = -1;
  if (value == 0) {
    digits = "0000000000";
  } else {
    static char expansion[1200];
    std::snprintf(expansion, sizeof expansion, "%.1100e", std::fabs(value));
    digits = std::string(1, expansion[0]) + std::string(expansion + 2, 9);
    x = std::atoi(std::strchr(expansion, 'e') + 1);
    if (expansion[11] >= '5') {
      int i = 9;
      while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9')
        digits[static_cast<std::size_t>(i--)] = '0';
      if (i < 0) {
        digits = "1000000000";
        ++x;
      } else {
        ++digits[static_cast<std::size_t>(i)];
      }
    }
  }
  if (x < -1 || x > 9) {
    std::string fraction = digits.substr(1);
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "e%c%03d", x < 0 ? '-' : '+', x < 0 ? -x : x);
    return text + digits.substr(0, 1) + "." + fraction + exponent;
  }
  if (x < 0) {
    text += "0." + digits;
  } else {
    text += digits.substr(0, static_cast<std::size_t>(x) + 1);
    if (x < 9) text += "." + digits.substr(static_cast<std::size_t>(x) + 1);
  }
  if (text.find('.') != std::string::npos)
    while (text.back() == '0') text.pop_back();
  return text;
}

void CheckRealText(double value) {
  std::vector<char> out(kKorRealTextSize);
  const unsigned length = KorFormatRealText(value, out.data());
  Require(length < kKorRealTextSize && out[length] == 0 && std::strlen(out.data()) == length);
  Require(ModelRealText(value) == out.data());
  if (std::isfinite(value)) {
    // The text reads back to within half a unit of its tenth digit, plus the half unit in
    // the last place that reading the decimal text back into a double may add.
    const double back = CheckedParse(out.data());
    if (std::fabs(value) < 1e308) {
      const double halfDigit = 5e-10 * std::fabs(value) * (1 + 1e-15);
      const double lastPlace = std::fabs(std::nextafter(back, INFINITY) - back);
      Require(std::fabs(back - value) <= halfDigit + lastPlace);
    }
  }
}

// ---- Parameters ------------------------------------------------------------------------

// A text as a parameter setter receives it: a writable exact-size copy.
struct Text {
  explicit Text(const std::string& text) : bytes(text.begin(), text.end()) { bytes.push_back(0); }
  char* get() { return bytes.data(); }
  std::vector<char> bytes;
};

// The value field of `p`'s image (after the 4-byte type code), as saved without swap.
template <typename T>
T SavedValue(Parameter& p) {
  std::vector<unsigned char> image(p.GetSize());
  p.Save(image.data(), 0);
  Require(image.size() >= 4 + sizeof(T));
  T value;
  std::memcpy(&value, image.data() + 4, sizeof value);
  return value;
}

// The single-precision number nearest to `v` (ties to even), without the undefined cast of
// a double beyond the float range.
float NearestSingle(double v) {
  if (std::isnan(v)) return std::nanf("");
  const double overflow = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
  if (std::fabs(v) >= overflow) return v > 0 ? INFINITY : -INFINITY;
  if (std::fabs(v) > FLT_MAX) return v > 0 ? FLT_MAX : -FLT_MAX;
  return static_cast<float>(v);
}

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The integer range of a ParameterSimple code; false for the codes without one.
bool IntegerRange(int code, double& lower, double& upper) {
  switch (code) {
    case PT_SINT:
      lower = -128;
      upper = 127;
      return true;
    case PT_INT:
      lower = -32768;
      upper = 32767;
      return true;
    case PT_DINT:
      lower = -2147483648.0;
      upper = 2147483647.0;
      return true;
    case PT_BYTE:
    case PT_USINT:
      lower = 0;
      upper = 255;
      return true;
    case PT_WORD:
    case PT_UINT:
      lower = 0;
      upper = 65535;
      return true;
    case PT_DWORD:
    case PT_TIME:
    case PT_UDINT:
      lower = 0;
      upper = 4294967295.0;
      return true;
    default:
      return false;
  }
}

// The stored integer of an integer code, widened as its value text shows it.
double StoredInteger(ParameterSimple& p) {
  switch (p.GetType()) {
    case PT_SINT:
      return SavedValue<std::int8_t>(p);
    case PT_INT:
      return SavedValue<std::int16_t>(p);
    case PT_DINT:
      return SavedValue<std::int32_t>(p);
    case PT_BYTE:
    case PT_USINT:
      return SavedValue<std::uint8_t>(p);
    case PT_WORD:
    case PT_UINT:
      return SavedValue<std::uint16_t>(p);
    default:
      return SavedValue<std::uint32_t>(p);
  }
}

// "True"/"False" in any letter case with blanks around, else any non-zero number.
bool ModelBool(const std::string& text) {
  std::string word;
  std::size_t b = 0, e = text.size();
  while (b < e && IsBlank(text[b])) ++b;
  while (e > b && IsBlank(text[e - 1])) --e;
  for (std::size_t i = b; i < e; ++i)
    word += static_cast<char>(text[i] >= 'A' && text[i] <= 'Z' ? text[i] - 'A' + 'a' : text[i]);
  if (word == "true") return true;
  if (word == "false") return false;
  return ModelParse(text) != 0;
}

void CheckSimple(int code, const std::string& text) {
  ParameterSimple p(static_cast<ParameterType>(code));
  const std::vector<unsigned char> before = [&p] {
    std::vector<unsigned char> image(p.GetSize());
    p.Save(image.data(), 0);
    return image;
  }();
  Text t(text);
  p.SetValue(t.get());
  Require(p.GetType() == code);
  const double v = CheckedParse(text);
  double lower, upper;
  if (code == PT_STRING) {
    Require(std::strcmp(p.GetStringValue(), text.c_str()) == 0);
    Require(std::strcmp(p.GetValueText(), text.c_str()) == 0);
  } else if (code == PT_BOOL) {
    Require(SavedValue<std::uint8_t>(p) == (ModelBool(text) ? 1 : 0));
    Require(std::strcmp(p.GetValueText(), ModelBool(text) ? "True" : "False") == 0);
  } else if (code == PT_REAL) {
    const float stored = SavedValue<float>(p);
    Require(SameBits(stored, NearestSingle(v)));
    if (std::isfinite(stored)) {
      const double back = CheckedParse(p.GetValueText());
      Require(SameBits(static_cast<float>(back), stored) || (stored == 0 && back == 0));
    }
  } else if (code == PT_LREAL) {
    const double stored = SavedValue<double>(p);
    Require(SameNumber(stored, v));
    if (std::isfinite(stored) && std::fabs(stored) < 1e308) {
      const double back = CheckedParse(p.GetValueText());
      Require(std::fabs(back - stored) <= 1e-9 * std::fabs(stored));
    }
  } else if (IntegerRange(code, lower, upper)) {
    const double expected = std::trunc(std::fmin(std::fmax(v, lower), upper));
    const double stored = StoredInteger(p);
    Require(stored == expected);
    Require(stored >= lower && stored <= upper);
    Require(CheckedParse(p.GetValueText()) == stored);
  } else {
    // Codes without a value from text: nothing changes, and both texts are empty.
    std::vector<unsigned char> after(p.GetSize());
    p.Save(after.data(), 0);
    Require(after == before);
    Require(*p.GetValueText() == 0 && *p.GetTypeText() == 0);
  }
}

void CheckSubRange(std::int32_t lower, std::int32_t upper, std::int32_t start, long step,
                   const std::string& text) {
  ParameterSubRange p(lower, upper);
  Text t(text);
  p.SetValue(t.get());
  double v = std::trunc(CheckedParse(text));
  if (v < lower) v = lower;
  if (v > upper) v = upper;
  Require(SavedValue<std::int32_t>(p) == v);
  Require(p.GetLower() == lower && p.GetUpper() == upper);
  Require(CheckedParse(p.GetValueText()) == v);

  // Inc from a value set through the image (Load takes it unclamped).
  unsigned char image[16];
  p.Save(image, 0);
  std::memcpy(image + 4, &start, 4);
  p.Load(image, 0);
  p.Inc(step);
  const std::int32_t step32 = static_cast<std::int32_t>(static_cast<std::uint32_t>(step));
  std::int32_t sum = static_cast<std::int32_t>(static_cast<std::uint32_t>(start) +
                                               static_cast<std::uint32_t>(step32));
  if (sum > upper || sum < lower) sum = step > 0 ? lower : upper;
  Require(SavedValue<std::int32_t>(p) == sum);
}

void CheckSubRangeReal(float lower, float upper, const std::string& text) {
  ParameterSubRangeReal p(lower, upper);
  Text t(text);
  p.SetValue(t.get());
  float expected = NearestSingle(CheckedParse(text));
  if (lower > expected) expected = lower;
  if (upper < expected) expected = upper;
  const float stored = SavedValue<float>(p);
  Require(SameBits(stored, expected));
  if (std::isfinite(stored)) {
    const double back = CheckedParse(p.GetValueText());
    Require(SameBits(static_cast<float>(back), stored) || (stored == 0 && back == 0));
  }
  p.GetTypeText();
}

void CheckSubRangeLReal(double lower, double upper, const std::string& text) {
  ParameterSubRangeLReal p(lower, upper);
  Text t(text);
  p.SetValue(t.get());
  double expected = CheckedParse(text);
  if (lower > expected) expected = lower;
  if (upper < expected) expected = upper;
  const double stored = SavedValue<double>(p);
  Require(SameBits(stored, expected));
  p.GetValueText();
  p.GetTypeText();
}

std::string Lower(const std::string& text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

void CheckEnum(const std::vector<std::int32_t>& values, const std::vector<std::string>& texts,
               std::int32_t start, long step, const std::string& text) {
  ParameterEnum p;
  for (std::size_t i = 0; i < values.size(); ++i) {
    Text t(texts[i]);
    p.AddValue(values[i], t.get());
  }
  const std::size_t count = values.size();
  // SetValue: the first entry whose text matches, ignoring ASCII case; else no change.
  std::int32_t expected = count ? values[0] : 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (Lower(texts[i]) == Lower(text)) {
      expected = values[i];
      break;
    }
  }
  Text t(text);
  p.SetValue(t.get());
  Require(SavedValue<std::int32_t>(p) == expected);

  // Inc from `start`: the position of the first entry with that value (the count when
  // none), plus the step in 32-bit unsigned arithmetic; past either end to the other end.
  std::vector<unsigned char> image(p.GetSize());
  p.Save(image.data(), 0);
  std::memcpy(image.data() + 4, &start, 4);
  p.Load(image.data(), 0);
  Require(SavedValue<std::int32_t>(p) == start);
  p.Inc(step);
  std::int32_t after = start;
  if (count) {
    std::uint32_t position = static_cast<std::uint32_t>(count);
    for (std::size_t i = 0; i < count; ++i) {
      if (values[i] == start) {
        position = static_cast<std::uint32_t>(i);
        break;
      }
    }
    position += static_cast<std::uint32_t>(step);
    if (position < count)
      after = values[position];
    else
      after = step >= 0 ? values[0] : values[count - 1];
  }
  Require(SavedValue<std::int32_t>(p) == after);
  const char* shown = p.GetValueText();
  Require(shown != 0);
}

void CheckDeviceTable(unsigned count, long step, const std::string& text) {
  ParameterDeviceTable p;
  for (unsigned i = 0; i < count; ++i) {
    DeviceDescription device;
    p.AddDevice(&device);
  }
  Text t(text);
  p.SetValue(t.get());
  // The index is not in the image; it shows as the value text.
  const double shownAfterSet = CheckedParse(p.GetValueText());
  if (count == 0) {
    Require(shownAfterSet == 0);
  } else {
    const double v = std::trunc(CheckedParse(text));
    const double expected = v >= 0 && v < count ? v : count - 1;
    Require(shownAfterSet == expected);
  }
  const std::uint32_t index = static_cast<std::uint32_t>(shownAfterSet);
  p.Inc(step);
  const std::uint32_t stepped = index + static_cast<std::uint32_t>(step);
  Require(CheckedParse(p.GetValueText()) == stepped);
  Require((p.GetCurrentDevice() != 0) == (stepped < count));
}

// Reads little fixed-width fields from the front of the input.
class Fields {
public:
  Fields(const uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
  template <typename T>
  T Take() {
    T value = T();
    unsigned char bytes[sizeof(T)] = {};
    for (std::size_t i = 0; i < sizeof(T); ++i) bytes[i] = m_pos < m_size ? m_data[m_pos++] : 0;
    std::memcpy(&value, bytes, sizeof value);
    return value;
  }
  // The rest of the input up to its first zero byte.
  std::string Rest() {
    std::string text;
    while (m_pos < m_size && m_data[m_pos]) text += static_cast<char>(m_data[m_pos++]);
    return text;
  }

private:
  const uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_pos = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  Fields in(data + 1, size - 1);
  switch (data[0] % 10) {
    case 0:
      CheckGuid(in.Rest());
      break;
    case 1:
      CheckedParse(in.Rest());
      break;
    case 2: {
      const int code = in.Take<std::uint8_t>() % 21;  // 20 stands for any unknown code
      CheckSimple(code, in.Rest());
      break;
    }
    case 3: {
      const std::int32_t lower = in.Take<std::int32_t>();
      const std::int32_t upper = in.Take<std::int32_t>();
      const std::int32_t start = in.Take<std::int32_t>();
      const long step = in.Take<std::int32_t>();
      CheckSubRange(lower, upper, start, step, in.Rest());
      break;
    }
    case 4: {
      const float lower = in.Take<float>();
      const float upper = in.Take<float>();
      CheckSubRangeReal(lower, upper, in.Rest());
      break;
    }
    case 5: {
      const double lower = in.Take<double>();
      const double upper = in.Take<double>();
      CheckSubRangeLReal(lower, upper, in.Rest());
      break;
    }
    case 6: {
      // Up to 7 entries with small values and texts from a short list, so that matches occur.
      static const char* const kTexts[] = {"Low", "HIGH", "high", "", "On", "off", "a b", "Mid"};
      const unsigned count = in.Take<std::uint8_t>() % 8;
      std::vector<std::int32_t> values;
      std::vector<std::string> texts;
      for (unsigned i = 0; i < count; ++i) {
        const std::uint8_t pick = in.Take<std::uint8_t>();
        values.push_back(static_cast<std::int32_t>(pick % 5) - 1);
        texts.push_back(kTexts[pick >> 5]);
      }
      const std::int32_t start = static_cast<std::int32_t>(in.Take<std::int8_t>());
      const long step = in.Take<std::int8_t>();
      CheckEnum(values, texts, start, step, in.Rest());
      break;
    }
    case 8: {
      // A double from its bits, and the same bits' first half as a REAL widened to double.
      const double value = in.Take<double>();
      CheckRealText(value);
      float single;
      std::memcpy(&single, &value, sizeof single);
      CheckRealText(static_cast<double>(single));
      break;
    }
    case 9: {
      // A double from text: the neighbourhood of the decimal numbers people type.
      const double value = CheckedParse(in.Rest());
      CheckRealText(value);
      CheckRealText(std::nextafter(value, INFINITY));
      CheckRealText(std::nextafter(value, -INFINITY));
      break;
    }
    default: {
      const unsigned count = in.Take<std::uint8_t>() % 5;
      const long step = in.Take<std::int32_t>();
      CheckDeviceTable(count, step, in.Rest());
      break;
    }
  }
  return 0;
}

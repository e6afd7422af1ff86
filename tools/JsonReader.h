// JsonReader.h - reads JSON text where it stands and hands its values to a handler as events,
// for texts of tens of megabytes.
//
// Strings are unescaped in place and end in a NUL written over their closing quote; numbers
// are handed over as their text. The handler receives Null(), Bool(b), Number(text, length),
// String(text, length), Key(text, length), StartObject(), EndObject(), StartArray() and
// EndArray(); each returns false to stop the reading. A fault is told by its code and the
// offset where the text goes wrong; JsonFaultText says it in words.
//
// Pretty JSON is about half whitespace, mostly a line end and an indent: runs of it and the
// plain runs of strings are found 16 bytes at a time where SSE2 is there, with loads that
// stay within the text.
#ifndef KORUTIL_TOOLS_JSONREADER_H
#define KORUTIL_TOOLS_JSONREADER_H

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define KORUTIL_JSON_SSE2
#endif

#if defined(__GNUC__) || defined(__clang__)
#define KORUTIL_JSON_INLINE inline __attribute__((always_inline))
#elif defined(_MSC_VER)
#define KORUTIL_JSON_INLINE __forceinline
#else
#define KORUTIL_JSON_INLINE inline
#endif

enum class JsonFault {
  kNone,
  kEmpty,         // no value
  kNotSingle,     // more after the value
  kValue,         // no value can start here
  kEnd,           // the text ends where a value belongs
  kObjectName,    // no member name where one belongs
  kObjectColon,   // no colon after a member name
  kObjectComma,   // neither a comma nor '}' after a member
  kArrayComma,    // neither a comma nor ']' after an element
  kStringQuote,   // the text ends within a string
  kStringEscape,  // an unknown escape, or a control byte within a string
  kUnicodeHex,    // a \u escape without four hexadecimal digits
  kSurrogate,     // a high surrogate not followed by a low one
  kFraction,      // no digit after a decimal point
  kExponent,      // no digit in an exponent
  kStopped,       // the handler stopped the reading
};

// What a fault means, for messages: "missing a colon after a member name", ...
inline const char* JsonFaultText(JsonFault fault) {
  switch (fault) {
    case JsonFault::kNone:
      return "no fault";
    case JsonFault::kEmpty:
      return "the text holds no value";
    case JsonFault::kNotSingle:
      return "the value is followed by more text";
    case JsonFault::kValue:
      return "no value starts here";
    case JsonFault::kEnd:
      return "the text ends where a value belongs";
    case JsonFault::kObjectName:
      return "missing the name of an object member";
    case JsonFault::kObjectColon:
      return "missing a colon after a member name";
    case JsonFault::kObjectComma:
      return "missing a comma or '}' after an object member";
    case JsonFault::kArrayComma:
      return "missing a comma or ']' after an array element";
    case JsonFault::kStringQuote:
      return "missing the closing quotation mark of a string";
    case JsonFault::kStringEscape:
      return "an invalid escape or control character in a string";
    case JsonFault::kUnicodeHex:
      return "a \\u escape without four hexadecimal digits";
    case JsonFault::kSurrogate:
      return "a high surrogate without its low surrogate";
    case JsonFault::kFraction:
      return "missing the digits after a decimal point";
    case JsonFault::kExponent:
      return "missing the digits of an exponent";
    case JsonFault::kStopped:
      return "the reading was stopped";
  }
  return "";
}

class JsonReader {
public:
  // `text` holds `size` bytes followed by a NUL (as std::string keeps them); a NUL before
  // the end ends the text there.
  JsonReader(char* text, size_t size) : m_text(text), m_at(text), m_end(text + size) {}

  // Reads one JSON value and the whitespace after it. False on a fault in the text or when
  // the handler stopped the reading; Fault() then says which.
  template <typename Handler>
  bool Read(Handler& handler) {
    char* at = SkipWhitespace(m_at);
    if (*at == 0) return Fail(JsonFault::kEmpty, at);
    if (!Value(handler, at)) return false;
    at = SkipWhitespace(at);
    m_at = at;
    if (*at != 0) return Fail(JsonFault::kNotSingle, at);
    return true;
  }

  // The offset of the next byte to read: after a string's closing quote while the handler
  // hears of the string, after the bracket of an array or object it hears begin.
  size_t Tell() const { return static_cast<size_t>(m_at - m_text); }
  JsonFault Fault() const { return m_fault; }
  size_t FaultOffset() const { return m_faultOffset; }

private:
  // The position being read is kept in a local variable of each function, where the compiler
  // can hold it in a register, and stored in m_at only before the handler is called (which
  // may ask Tell()): a member written through char pointers would be read back from memory
  // after every byte written.
  bool Fail(JsonFault fault, const char* at) {
    m_fault = fault;
    m_faultOffset = static_cast<size_t>(at - m_text);
    return false;
  }
  bool Stopped(const char* at) { return Fail(JsonFault::kStopped, at); }

  static bool White(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

  // The index of the lowest bit set in a non-zero word.
  static unsigned LowestBit(unsigned word) {
#if defined(__GNUC__) || defined(__clang__)
    return static_cast<unsigned>(__builtin_ctz(word));
#else
    unsigned index = 0;
    while (!(word >> index & 1u)) ++index;
    return index;
#endif
  }

  KORUTIL_JSON_INLINE char* SkipWhitespace(char* at) const {
    // None, as between most tokens: every byte above the blank is something else.
    if (static_cast<unsigned char>(*at) > ' ' || !White(*at)) return at;
#ifdef KORUTIL_JSON_SSE2
    const __m128i blank = _mm_set1_epi8(' '), line = _mm_set1_epi8('\n');
    const __m128i ret = _mm_set1_epi8('\r'), tab = _mm_set1_epi8('\t');
    while (m_end - at >= 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      const __m128i white =
          _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, blank), _mm_cmpeq_epi8(bytes, line)),
                       _mm_or_si128(_mm_cmpeq_epi8(bytes, ret), _mm_cmpeq_epi8(bytes, tab)));
      const unsigned other = ~static_cast<unsigned>(_mm_movemask_epi8(white)) & 0xFFFFu;
      if (other != 0) return at + LowestBit(other);
      at += 16;
    }
#endif
    while (White(*at)) ++at;  // the text ends in a NUL
    return at;
  }

  // Past the plain bytes of a string: up to a quote, a backslash or a control byte.
  KORUTIL_JSON_INLINE char* SkipPlain(char* at) const {
#ifdef KORUTIL_JSON_SSE2
    const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\');
    const __m128i below = _mm_set1_epi8(0x1F);
    while (m_end - at >= 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      // A byte below 0x20 is one whose unsigned maximum with 0x1F is 0x1F.
      const __m128i stop =
          _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
                       _mm_cmpeq_epi8(_mm_max_epu8(bytes, below), below));
      const unsigned found = static_cast<unsigned>(_mm_movemask_epi8(stop));
      if (found != 0) return at + LowestBit(found);
      at += 16;
    }
#endif
    while (*at != '"' && *at != '\\' && static_cast<unsigned char>(*at) >= 0x20) ++at;
    return at;
  }

  // A value at `at`; `at` then lies past it. Strings, numbers and literals are read here, in
  // line; arrays and objects by the functions that call back here.
  template <typename Handler>
  KORUTIL_JSON_INLINE bool Value(Handler& handler, char*& at) {
    switch (*at) {
      case '{':
        return Object(handler, at);
      case '[':
        return Array(handler, at);
      case '"': {
        const char* text;
        size_t length;
        char* next = String(at, &text, &length);
        if (!next) return false;
        at = m_at = next;
        return handler.String(text, length) || Stopped(at);
      }
      case 't':
        return Literal(at, "true", 4) && (handler.Bool(true) || Stopped(at));
      case 'f':
        return Literal(at, "false", 5) && (handler.Bool(false) || Stopped(at));
      case 'n':
        return Literal(at, "null", 4) && (handler.Null() || Stopped(at));
      case 0:
        return Fail(JsonFault::kEnd, at);
      default:
        return Number(handler, at);
    }
  }

  bool Literal(char*& at, const char* word, size_t length) {
    for (size_t i = 0; i < length; ++i)
      if (at[i] != word[i]) return Fail(JsonFault::kValue, at);
    at += length;
    m_at = at;
    return true;
  }

  template <typename Handler>
  bool Object(Handler& handler, char*& position) {
    char* at = m_at = position + 1;  // past '{'
    if (!handler.StartObject()) return Stopped(at);
    at = SkipWhitespace(at);
    if (*at != '}') {
      for (;;) {
        if (*at != '"') return Fail(JsonFault::kObjectName, at);
        const char* key;
        size_t length;
        at = String(at, &key, &length);
        if (!at) return false;
        m_at = at;
        if (!handler.Key(key, length)) return Stopped(at);
        at = SkipWhitespace(at);
        if (*at != ':') return Fail(JsonFault::kObjectColon, at);
        at = SkipWhitespace(at + 1);
        if (!Value(handler, at)) return false;
        at = SkipWhitespace(at);
        if (*at == '}') break;
        if (*at != ',') return Fail(JsonFault::kObjectComma, at);
        at = SkipWhitespace(at + 1);
      }
    }
    position = m_at = at + 1;
    return handler.EndObject() || Stopped(position);
  }

  template <typename Handler>
  bool Array(Handler& handler, char*& position) {
    char* at = m_at = position + 1;  // past '['
    if (!handler.StartArray()) return Stopped(at);
    at = SkipWhitespace(at);
    if (*at != ']') {
      for (;;) {
        if (!Value(handler, at)) return false;
        at = SkipWhitespace(at);
        if (*at == ']') break;
        if (*at != ',') return Fail(JsonFault::kArrayComma, at);
        at = SkipWhitespace(at + 1);
      }
    }
    position = m_at = at + 1;
    return handler.EndArray() || Stopped(position);
  }

  static bool Digit(char c) { return c >= '0' && c <= '9'; }

  // A number as the JSON grammar has it: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
  template <typename Handler>
  KORUTIL_JSON_INLINE bool Number(Handler& handler, char*& position) {
    char* at = position;
    if (*at == '-') ++at;
    if (*at == '0') {
      ++at;
    } else if (Digit(*at)) {
      while (Digit(*at)) ++at;
    } else {
      return Fail(JsonFault::kValue, position);
    }
    if (*at == '.') {
      ++at;
      if (!Digit(*at)) return Fail(JsonFault::kFraction, at);
      while (Digit(*at)) ++at;
    }
    if (*at == 'e' || *at == 'E') {
      ++at;
      if (*at == '+' || *at == '-') ++at;
      if (!Digit(*at)) return Fail(JsonFault::kExponent, at);
      while (Digit(*at)) ++at;
    }
    const char* start = position;
    position = m_at = at;
    return handler.Number(start, static_cast<size_t>(at - start)) || Stopped(at);
  }

  static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // The four hexadecimal digits at `at`, which moves past them; `escape` is where the escape
  // began. Null after a fault.
  char* Hex4(char* at, const char* escape, unsigned* code) {
    unsigned value = 0;
    for (int i = 0; i < 4; ++i) {
      const int digit = HexDigit(at[i]);
      if (digit < 0) {
        Fail(JsonFault::kUnicodeHex, escape);
        return nullptr;
      }
      value = value << 4 | static_cast<unsigned>(digit);
    }
    *code = value;
    return at + 4;
  }

  static char* PutUtf8(char* out, unsigned code) {
    if (code < 0x80) {
      *out++ = static_cast<char>(code);
    } else if (code < 0x800) {
      *out++ = static_cast<char>(0xC0 | code >> 6);
      *out++ = static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      *out++ = static_cast<char>(0xE0 | code >> 12);
      *out++ = static_cast<char>(0x80 | (code >> 6 & 0x3F));
      *out++ = static_cast<char>(0x80 | (code & 0x3F));
    } else {
      *out++ = static_cast<char>(0xF0 | code >> 18);
      *out++ = static_cast<char>(0x80 | (code >> 12 & 0x3F));
      *out++ = static_cast<char>(0x80 | (code >> 6 & 0x3F));
      *out++ = static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
  }

  // The string whose opening quote is at `at`, unescaped where it stands and ended by a NUL;
  // returns the position past its closing quote, or null after a fault. Until its first
  // escape nothing of it is written, so that bytes read from it soon after wait for no store.
  KORUTIL_JSON_INLINE char* String(char* at, const char** text, size_t* length) {
    char* const begin = at + 1;
    at = SkipPlain(begin);
    if (*at == '"') {  // no escape, as in nearly every string
      *at = 0;
      *text = begin;
      *length = static_cast<size_t>(at - begin);
      return at + 1;
    }
    return Escaped(begin, at, text, length);
  }

  // The rest of a string from `at`, its first escape or control byte.
  char* Escaped(char* begin, char* at, const char** text, size_t* length) {
    char* out = at;  // where unescaped bytes go: behind `at` once an escape was read
    for (;;) {
      const char c = *at;
      if (c == '"') break;
      if (c == '\\') {
        const char* escape = at++;
        const char e = *at++;
        switch (e) {
          case '"':
          case '\\':
          case '/':
            *out++ = e;
            break;
          case 'b':
            *out++ = '\b';
            break;
          case 'f':
            *out++ = '\f';
            break;
          case 'n':
            *out++ = '\n';
            break;
          case 'r':
            *out++ = '\r';
            break;
          case 't':
            *out++ = '\t';
            break;
          case 'u': {
            unsigned code;
            if (!(at = Hex4(at, escape, &code))) return nullptr;
            if (code >= 0xD800 && code <= 0xDBFF) {  // a high surrogate needs its low one
              unsigned low;
              if (at[0] != '\\' || at[1] != 'u') {
                Fail(JsonFault::kSurrogate, escape);
                return nullptr;
              }
              if (!(at = Hex4(at + 2, escape, &low))) return nullptr;
              if (low < 0xDC00 || low > 0xDFFF) {
                Fail(JsonFault::kSurrogate, escape);
                return nullptr;
              }
              code = (((code - 0xD800) << 10) | (low - 0xDC00)) + 0x10000;
            }
            out = PutUtf8(out, code);
            break;
          }
          default:
            Fail(JsonFault::kStringEscape, escape);
            return nullptr;
        }
        continue;
      }
      if (static_cast<unsigned char>(c) < 0x20) {
        Fail(c == 0 ? JsonFault::kStringQuote : JsonFault::kStringEscape, at);
        return nullptr;
      }
      // Plain bytes after an escape move down to where the unescaped text has got to.
      char* from = at;
      at = SkipPlain(at);
      while (from != at) *out++ = *from++;
    }
    *out = 0;  // over the closing quote, or within the escapes given up
    *text = begin;
    *length = static_cast<size_t>(out - begin);
    return at + 1;
  }

  char* m_text;
  char* m_at;         // where reading stands when the handler is called
  const char* m_end;  // the NUL after the text
  JsonFault m_fault = JsonFault::kNone;
  size_t m_faultOffset = 0;
};

#endif

// KorStringEditFuzz.cpp - libFuzzer target for sequences of KorString editing operations.
//
// Input: byte 0 is the number of operations, then 4 bytes per operation (what, and three
// argument bytes), then a pool of texts (the rest of the input, split at its zero bytes;
// the raw bytes also feed SetBlock, zero bytes included). Each operation runs on a KorString
// and on a std::string model of the documented behaviour; texts come from the pool, from a
// null pointer, or from inside the string's own text (which must act as a copy would). The
// text is also written through operator char* within the capacity, as callers may.
//
// After every operation: the text equals the model's, Empty, VSize and operator== agree
// with it, the capacity holds the text and its terminator, and a copy equals the original.
// AddressSanitizer watches every write against the string's own block. A violation aborts.
#include <korutil/KorString.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzRequire.h"

namespace {

// Lines of a text: 0 for "", else 1 + the number of CR LF pairs.
int ModelLines(const std::string& text) {
  if (text.empty()) return 0;
  int lines = 1;
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == '\r' && text[i + 1] == '\n') ++lines;
  return lines;
}

void CheckState(KorString& s, const std::string& model) {
  const char* text = s.GetStringPointer();
  Require(text != 0);
  Require(std::strlen(text) == model.size() && model.compare(text) == 0);
  Require(s.Empty() == (model.empty() ? 1 : 0));
  Require(s.VSize() == ModelLines(model));
  Require((s == model.c_str()) == 1);
  Require((s == static_cast<const char*>(0)) == 0);
  const unsigned int capacity = s.GetAllocLen();
  Require(capacity == 0 ? model.empty() : capacity >= model.size() + 1);
  KorString copy(s);
  Require((copy == s) == 1);
  Require(std::strcmp(copy.GetStringPointer(), model.c_str()) == 0);
}

// A text argument: from the pool, null, or inside the string's own text.
struct TextArg {
  char* pointer;      // what the operation receives
  std::string value;  // what it denotes (a null pointer denotes nothing)
  bool null;
};

TextArg PickText(uint8_t choice, KorString& s, const std::string& model,
                 std::vector<std::vector<char> >& pool) {
  TextArg arg;
  arg.null = false;
  const unsigned kind = choice % 8;
  if (kind == 0) {
    arg.pointer = 0;
    arg.null = true;
  } else if (kind == 1) {
    // Inside the string's own text, at an offset from 0 to its length.
    const std::size_t offset = model.empty() ? 0 : (choice / 8) % (model.size() + 1);
    arg.pointer = s.GetStringPointer() + offset;
    arg.value = model.substr(offset);
  } else {
    std::vector<char>& text = pool[(choice / 8) % pool.size()];
    arg.pointer = text.data();
    arg.value = text.data();
  }
  return arg;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t ops = data[0] % 64;
  if (size < 1 + 4 * ops) return 0;
  const uint8_t* plan = data + 1;
  const uint8_t* rest = data + 1 + 4 * ops;
  const std::size_t restSize = size - 1 - 4 * ops;

  // The pool: exact-size copies of the zero-separated pieces of the rest, and "" at least.
  std::vector<std::vector<char> > pool;
  std::vector<char> piece;
  for (std::size_t i = 0; i < restSize; ++i) {
    if (rest[i]) {
      piece.push_back(static_cast<char>(rest[i]));
    } else {
      piece.push_back(0);
      pool.push_back(piece);
      piece.clear();
    }
  }
  piece.push_back(0);
  pool.push_back(piece);
  // The raw rest for SetBlock, in an exact-size block.
  const std::vector<char> raw(rest, rest + restSize);

  KorString s;
  std::string model;
  for (std::size_t i = 0; i < ops; ++i) {
    const uint8_t what = plan[4 * i], a = plan[4 * i + 1], b = plan[4 * i + 2], c = plan[4 * i + 3];
    // Appending a text to itself doubles it: start again past 2 KiB to keep runs fast.
    if (model.size() > 2048) {
      s.SetText(static_cast<const char*>(0));
      model.clear();
    }
    switch (what % 14) {
      case 0: {
        TextArg t = PickText(a, s, model, pool);
        s.SetText(t.pointer);
        model = t.value;
        break;
      }
      case 1:
        s.AppendChar(static_cast<char>(a));
        if (a) model += static_cast<char>(a);
        break;
      case 2: {
        TextArg t = PickText(a, s, model, pool);
        s.AppendText(t.pointer);
        model += t.value;
        break;
      }
      case 3: {
        TextArg t = PickText(a, s, model, pool);
        const int n = static_cast<int8_t>(b);
        s.NAppendText(t.pointer, n);
        if (n > 0) model += t.value.substr(0, static_cast<std::size_t>(n));
        break;
      }
      case 4: {
        TextArg t = PickText(a, s, model, pool);
        const long pos = static_cast<int16_t>(b | (c << 8)) % 300;
        s.InsertText(t.pointer, pos);
        // A position outside the text is cut to its nearest end.
        const std::size_t at =
            pos < 0 ? 0 : (static_cast<std::size_t>(pos) > model.size() ? model.size() : pos);
        if (!t.value.empty()) model.insert(at, t.value);
        break;
      }
      case 5: {
        const long pos = static_cast<int8_t>(a) % 40;
        const long count = static_cast<int8_t>(b) % 40;
        s.DeleteText(pos, count);
        const long length = static_cast<long>(model.size());
        if (count > 0 && pos >= 0 && pos + count <= length)
          model.erase(static_cast<std::size_t>(pos), static_cast<std::size_t>(count));
        break;
      }
      case 6: {
        // n bytes of the raw rest from an offset, zero bytes included; n may be 0 or less.
        const int n = static_cast<int8_t>(b) % 48;
        const std::size_t offset = raw.empty() ? 0 : a % raw.size();
        const std::size_t available = raw.size() - offset;
        const int taken =
            n <= 0 ? n
                   : (static_cast<std::size_t>(n) > available ? static_cast<int>(available) : n);
        std::vector<char> block(raw.begin() + static_cast<long>(offset),
                                raw.begin() + static_cast<long>(offset) + (taken > 0 ? taken : 0));
        s.SetBlock(taken > 0 ? block.data() : 0, taken);
        model = taken > 0 ? std::string(block.data(), block.size()).c_str() : std::string();
        break;
      }
      case 7: {
        const unsigned int capacity = b % 50;
        const int keep = a & 1;
        const unsigned int before = s.GetAllocLen();
        const unsigned int result = s.Alloc(capacity, keep, 1);
        Require(result == capacity);
        if (capacity == 0)
          model.clear();
        else if (before != capacity)
          model = keep ? model.substr(0, capacity - 1) : std::string();
        if (capacity)
          Require(s.GetAllocLen() == capacity ||
                  (capacity <= 20 && s.GetAllocLen() == model.size() + 1));
        break;
      }
      case 8: {
        // Assignment from a copy, from a string without block, and to itself.
        KorString other(s);
        KorString empty;
        if (a & 1) {
          s = empty;
          model.clear();
        }
        s = other;
        if (a & 1) model = other.GetStringPointer();
        KorString& self = s;
        s = self;
        break;
      }
      case 9: {
        TextArg t = PickText(a, s, model, pool);
        // Assigning one's own text through the char* assignment acts as a copy.
        s = static_cast<const char*>(t.pointer);
        model = t.value;
        break;
      }
      case 10: {
        TextArg t1 = PickText(a, s, model, pool);
        TextArg t2 = PickText(b, s, model, pool);
        const char* p1 = t1.null ? "" : t1.pointer;
        const char* p2 = t2.null ? "" : t2.pointer;
        const std::string expected = std::string(t1.value) + "|" + std::string(t2.value);
        const int count = s.Printf("%s|%s", p1, p2);
        Require(count == static_cast<int>(expected.size()));
        model = expected;
        break;
      }
      case 11: {
        // A capacity constructor and an append into its room.
        KorString reserved(static_cast<unsigned int>(a));
        Require(reserved.GetAllocLen() == (a > 20 ? a : 21u) && reserved.Empty());
        TextArg t = PickText(b, s, model, pool);
        reserved.AppendText(t.pointer);
        Require(std::strcmp(reserved.GetStringPointer(), t.value.c_str()) == 0);
        break;
      }
      case 13: {
        // Writing through operator char*, as callers may up to the capacity: cut the text
        // with a NUL, or write characters past its end and terminate them.
        const unsigned int capacity = s.GetAllocLen();
        if (capacity == 0) break;
        char* text = static_cast<char*>(s);
        if (a & 1) {
          const std::size_t cut = b % (model.size() + 1);
          text[cut] = 0;
          model.resize(cut);
        } else {
          const std::size_t end = model.size() + b % (capacity - model.size());
          for (std::size_t k = model.size(); k < end; ++k)
            text[k] = static_cast<char>('a' + k % 26);
          text[end] = 0;
          for (std::size_t k = model.size(); k < end; ++k) model += static_cast<char>('a' + k % 26);
        }
        break;
      }
      default: {
        // Comparisons against pool texts and the model.
        TextArg t = PickText(a, s, model, pool);
        if (!t.null)
          Require((s == static_cast<const char*>(t.pointer)) == (model == t.value ? 1 : 0));
        break;
      }
    }
    CheckState(s, model);
  }
  return 0;
}

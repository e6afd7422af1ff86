// JsonReaderTest.cpp - the in-place JSON reader: the events it hands over, strings unescaped
// where they stand, its faults and where they lie, and reads that stay within the text.
#include "tools/JsonReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// Writes each event as a short token, strings with their bytes as given.
struct Recorder {
  const JsonReader* reader = nullptr;
  std::string log;
  int stopAfter = -1;  // events before the handler stops the reading; -1: never
  size_t stringEndTell = 0;

  bool Event(const std::string& token) {
    log += token + " ";
    return stopAfter < 0 || --stopAfter >= 0;
  }
  bool Null() { return Event("null"); }
  bool Bool(bool b) { return Event(b ? "true" : "false"); }
  bool Number(const char* text, size_t length) { return Event("#" + std::string(text, length)); }
  bool String(const char* text, size_t length) {
    EXPECT_EQ(0, text[length]) << "a string ends in a NUL";
    stringEndTell = reader->Tell();
    return Event("'" + std::string(text, length) + "'");
  }
  bool Key(const char* text, size_t length) {
    EXPECT_EQ(0, text[length]);
    return Event(std::string(text, length) + ":");
  }
  bool StartObject() { return Event("{"); }
  bool EndObject() { return Event("}"); }
  bool StartArray() { return Event("["); }
  bool EndArray() { return Event("]"); }
};

// One reading of `json`, held in a block of exactly its size and a NUL, so that a read past
// it is caught by the address checker.
struct Reading {
  explicit Reading(const std::string& json, int stopAfter = -1)
      : bytes(new char[json.size() + 1]), reader(bytes.get(), json.size()) {
    std::memcpy(bytes.get(), json.c_str(), json.size() + 1);
    recorder.reader = &reader;
    recorder.stopAfter = stopAfter;
    ok = reader.Read(recorder);
  }
  std::unique_ptr<char[]> bytes;
  JsonReader reader;
  Recorder recorder;
  bool ok;
};

TEST(ToolsJsonReader, HandsOverEveryKindOfValue) {
  Reading r(" {\"a\" : [1, -2.5e+3, 0, true, false, null, \"x\"],\n\t\"b\":{}, \"c\":[]}\r\n");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ("{ a: [ #1 #-2.5e+3 #0 true false null 'x' ] b: { } c: [ ] } ", r.recorder.log);
}

TEST(ToolsJsonReader, UnescapesStringsWhereTheyStand) {
  struct Case {
    const char* json;
    std::string text;
  } cases[] = {
      {"\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"", "\"\\/\b\f\n\r\t"},
      {"\"\\u0041\\u00e9\\u20AC\"", "A\xC3\xA9\xE2\x82\xAC"},
      {"\"\\ud83d\\ude00\"", "\xF0\x9F\x98\x80"},
      {"\"\\udc00\"", "\xED\xB0\x80"},  // a lone low surrogate is encoded as it is
      // Plain runs after an escape move down, in runs longer than a vector too.
      {"\"a\\nbcdefghijklmnopqrstuvwxyz0123456789\\tEND\"",
       "a\nbcdefghijklmnopqrstuvwxyz0123456789\tEND"},
      {"\"\\u0000x\"", std::string("\0x", 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    Reading r(c.json);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ("'" + c.text + "' ", r.recorder.log);
  }
}

TEST(ToolsJsonReader, FaultsAndWhereTheyLie) {
  struct Case {
    const char* json;
    JsonFault fault;
    size_t offset;
  } cases[] = {
      {"", JsonFault::kEmpty, 0},
      {" \n ", JsonFault::kEmpty, 3},
      {"[1] x", JsonFault::kNotSingle, 4},
      {"01", JsonFault::kNotSingle, 1},
      {"[1,]", JsonFault::kValue, 3},
      {"[1 2]", JsonFault::kArrayComma, 3},
      {"[", JsonFault::kEnd, 1},
      {"{\"a\": ", JsonFault::kEnd, 6},
      {"{1}", JsonFault::kObjectName, 1},
      {"{\"a\":1,}", JsonFault::kObjectName, 7},
      {"{\"a\" 1}", JsonFault::kObjectColon, 5},
      {"{\"a\":1 \"b\"}", JsonFault::kObjectComma, 7},
      {"\"abc", JsonFault::kStringQuote, 4},
      {"\"a\\nbc", JsonFault::kStringQuote, 6},
      {"\"a\x01\"", JsonFault::kStringEscape, 2},
      {"\"\\x\"", JsonFault::kStringEscape, 1},
      {"\"ab\\u12G4\"", JsonFault::kUnicodeHex, 3},
      {"\"\\ud800\"", JsonFault::kSurrogate, 1},
      {"\"\\ud800\\u0041\"", JsonFault::kSurrogate, 1},
      {"-", JsonFault::kValue, 0},
      {"-a", JsonFault::kValue, 0},
      {"1.", JsonFault::kFraction, 2},
      {"1.e5", JsonFault::kFraction, 2},
      {"1e", JsonFault::kExponent, 2},
      {"1e+", JsonFault::kExponent, 3},
      {"tru", JsonFault::kValue, 0},
      {"nul", JsonFault::kValue, 0},
      {"[falsy]", JsonFault::kValue, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    Reading r(c.json);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(c.fault, r.reader.Fault());
    EXPECT_EQ(c.offset, r.reader.FaultOffset());
  }
}

// A NUL ends the text: the reader stops there as at the end, and its caller compares Tell()
// with the size.
TEST(ToolsJsonReader, StopsAtANul) {
  Reading ends(std::string("[1]\0[2]", 7));
  EXPECT_TRUE(ends.ok);
  EXPECT_EQ(3u, ends.reader.Tell());
  Reading within(std::string("\"a\0b\"", 5));
  EXPECT_FALSE(within.ok);
  EXPECT_EQ(JsonFault::kStringQuote, within.reader.Fault());
}

TEST(ToolsJsonReader, HandlerStopsTheReading) {
  for (int events = 0; events < 6; ++events) {
    Reading r("{\"a\": [\"x\", 2]}", events);
    EXPECT_FALSE(r.ok) << events;
    EXPECT_EQ(JsonFault::kStopped, r.reader.Fault()) << events;
  }
}

TEST(ToolsJsonReader, TellsWhereAStringEnds) {
  Reading r("[ \"ab\\\"c\" ]");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(9u, r.recorder.stringEndTell);  // past the closing quote
}

// Whitespace and strings of every length up to a few vectors, ending at every distance from
// the end of the text: the vector reads must neither miss a byte nor read past the text.
TEST(ToolsJsonReader, RunsNearTheEndOfTheText) {
  for (size_t blanks = 0; blanks <= 40; ++blanks) {
    for (size_t chars = 0; chars <= 40; chars += 3) {
      for (size_t tail = 0; tail <= 18; ++tail) {
        std::string text(chars, 'x');
        if (chars > 5) text[chars - 5] = '\\', text[chars - 4] = 't';
        const std::string json = "[" + std::string(blanks, blanks % 2 ? ' ' : '\n') + "\"" + text +
                                 "\"" + std::string(tail, ' ') + "]" +
                                 std::string(blanks % 7, '\t');
        Reading r(json);
        ASSERT_TRUE(r.ok) << json;
        std::string expected = text;
        if (chars > 5) expected.replace(chars - 5, 2, "\t");
        ASSERT_EQ("[ '" + expected + "' ] ", r.recorder.log) << json;
      }
    }
  }
}

}  // namespace

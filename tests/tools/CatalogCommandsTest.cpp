// CatalogCommandsTest.cpp - korutil show, build, get and set on stored catalogues.
#include "tests/tools/CatalogFixtures.h"
#include "tests/tools/ToolFiles.h"
#include "tests/tools/ToolRunner.h"

#include <gtest/gtest.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>

#include <cstdio>
#include <string>

namespace {

using ToolsCatalog = ToolFiles;

// Every parameter type and a nested table survive show --json and build, in every form.
TEST_F(ToolsCatalog, ShowJsonThenBuildGivesTheSameBytes) {
  // Each pair of booleans is tried, so one pass covers each of the four combinations of byte order
  // and encoding that StoreCatalog is given.
  struct Form {
    bool swap, encoded;
  } forms[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  for (const Form& form : forms) {
    // The trace labels the pass by its flags, so a failure shows which form broke; the pass with
    // both flags false gets an empty label.
    SCOPED_TRACE(std::string(form.swap ? "swap " : "") + (form.encoded ? "encoded" : ""));
    DeviceTable table;
    MakeEveryTypeCatalog(table);
    const std::string original = File("original.bin");
    const std::string json = File("catalog.json");
    const std::string rebuilt = File("rebuilt.bin");
    ASSERT_TRUE(StoreCatalog(original, table, form.swap, form.encoded));
    // Both flags are always spelled out, the "=false" forms included, so show and build in this
    // step are told the form rather than left to detect it.
    const std::string f1 = form.swap ? "--swap" : "--swap=false";
    const std::string f2 = form.encoded ? "--encoded" : "--encoded=false";

    // Forced, and detected.
    ToolResult shown = RunKorutil({"show", "--json", f1, f2, original});
    // The same exit code is checked again after the second run below, and a failed run's stderr is
    // printed with it.
    ASSERT_EQ(0, shown.exitCode) << shown.err;
    // Output with the form forced must equal output with no form flags at all, so for each of the
    // four forms the detected reading gives the same JSON as the forced one.
    EXPECT_EQ(shown.out, RunKorutil({"show", "--json", original}).out);
    ASSERT_EQ(0, shown.exitCode) << shown.err;
    // The JSON text from show is fed to build exactly as printed, so any value show cannot write
    // back in full would surface as a byte difference below.
    WriteWholeFile(json, shown.out);
    // The rebuild is told the same form as the original, so equal bytes are expected, not just
    // equal content.
    ToolResult built = RunKorutil({"build", json, "-o", rebuilt, f1, f2});
    ASSERT_EQ(0, built.exitCode) << built.err;
    // A successful build prints nothing on standard output; it writes only the file named by -o.
    EXPECT_EQ("", built.out);
    // Sizes are compared first so a length mismatch reports both numbers; the whole-content check
    // then uses EXPECT_TRUE with a short message rather than printing two binary strings.
    const std::string before = ReadWholeFile(original), after = ReadWholeFile(rebuilt);
    EXPECT_EQ(before.size(), after.size());
    EXPECT_TRUE(before == after) << "the rebuilt catalogue differs";
  }
}

// JSON text laid out again by RapidJSON's pretty writer, two spaces a level, numbers kept
// as their text: the layout any JSON library gives the same document.
std::string Relaid(const std::string& text) {
  // Copy replaces RawNumber because, with kParseNumbersAsStringsFlag, the reader passes each
  // number to the handler as its source text through RawNumber. Writing that text back with
  // RawValue keeps it as written, so 0.1 stays "0.1" instead of going through a double and being
  // printed again.
  struct Copy : rapidjson::PrettyWriter<rapidjson::StringBuffer> {
    using PrettyWriter::PrettyWriter;
    // The third argument, whether the text must be copied, can be ignored because RawValue writes
    // the characters into the buffer at once.
    bool RawNumber(const char* number, rapidjson::SizeType length, bool) {
      return RawValue(number, length, rapidjson::kNumberType);
    }
  };
  rapidjson::StringBuffer relaid;
  Copy copy(relaid);
  // PrettyWriter indents by four spaces unless told otherwise; show's JSON is compared against
  // two.
  copy.SetIndent(' ', 2);
  rapidjson::StringStream in(text.c_str());
  rapidjson::Reader reader;
  // If the text does not parse, a fixed string is returned, and it cannot equal show's output,
  // which the caller compares it with, so the check fails.
  if (!reader.Parse<rapidjson::kParseNumbersAsStringsFlag>(in, copy)) return "not JSON";
  // The writer does not add a final line end; one is appended because show's output is expected to
  // end with one.
  return std::string(relaid.GetString(), relaid.GetSize()) + "\n";
}

// The JSON form carries the odd values exactly and in readable form.
TEST_F(ToolsCatalog, JsonFormShowsExactValues) {
  DeviceTable table;
  MakeEveryTypeCatalog(table);
  const std::string path = File("every.bin");
  // The catalogue is stored in native order and not encoded, so show must detect that form without
  // flags.
  ASSERT_TRUE(StoreCatalog(path, table, false, false));
  const ToolResult r = RunKorutil({"show", "--json", path});
  ASSERT_EQ(0, r.exitCode) << r.err;
  const rapidjson::Document json = Json(r.out);
  // Indexing below needs an object; a failed parse stops the test here instead of indexing a
  // non-object.
  ASSERT_TRUE(json.IsObject());
  // Written directly, laid out as a JSON library lays out the same document.
  EXPECT_EQ(Relaid(r.out), r.out);
  // The table's own reserved word is shown as a plain unsigned number.
  EXPECT_EQ(0x11223344u, json["reserved"].GetUint());
  const rapidjson::Value& device = json["devices"][0];
  EXPECT_STREQ("Plant\xC3\x84", device["project"].GetString());  // the byte C4 as U+00C4
  EXPECT_STREQ("{1A2B3C4D-5E6F-7081-92A3-B4C5D6E7F809}", device["guid"].GetString());
  EXPECT_EQ(0x80000005u, device["flags"].GetUint());
  EXPECT_EQ(0xCAFEF00Du, device["reserved"].GetUint());
  // Looks up a parameter by its name rather than its position. If none matches, the lambda records
  // a failure and returns a function-static empty object, so the returned reference stays valid
  // after the lambda returns.
  auto parameter = [&](const char* name) -> const rapidjson::Value& {
    for (const rapidjson::Value& p : device["parameters"].GetArray())
      if (p["name"] == name) return p;
    ADD_FAILURE() << "no parameter " << name;
    static const rapidjson::Value none(rapidjson::kObjectType);
    return none;
  };
  // This value is shown as the number 2, not as a JSON true or false.
  EXPECT_EQ(2, parameter("bool2")["value"].GetInt());
  EXPECT_EQ(0.1, parameter("real")["value"].GetDouble());  // the float's shortest decimal
  // This value is shown as a string of hex digits after "16#" rather than as a JSON number.
  EXPECT_STREQ("16#7FC00123", parameter("realNaN")["value"].GetString());
  EXPECT_STREQ("SUBRANGE_LREAL", parameter("subrangeLReal")["type"].GetString());
  // The lower bound of this 8-byte subrange is likewise shown as a "16#" string, with sixteen hex
  // digits.
  EXPECT_STREQ("16#FFF0000000000000", parameter("subrangeLReal")["lower"].GetString());
  EXPECT_EQ(7, parameter("enum")["value"].GetInt());
  // The enumeration keeps all three of its entries next to its value.
  EXPECT_EQ(3u, parameter("enum")["entries"].Size());
  // A type code that no type name matches is shown as its bare number in "type", not as a name.
  EXPECT_EQ(25, parameter("unknownCode")["type"].GetInt());
  // The path goes two tables deep: the "table" parameter's table, its first device, that device's
  // second parameter's own table, and its reserved word. A nested table keeps its own fields
  // through show.
  EXPECT_EQ(
      0x01020304u,
      parameter("table")["table"]["devices"][0]["parameters"][1]["table"]["reserved"].GetUint());
}

TEST_F(ToolsCatalog, ShowPrintsAnIndentedTree) {
  // Without --json, show prints a plain-text tree on stdout and nothing on stderr.
  const ToolResult r = RunKorutil({"show", Pump()});
  ASSERT_EQ(0, r.exitCode) << r.err;
  EXPECT_EQ("", r.err);
  // Devices are numbered from 0 and parameters from 1. Each level of nesting indents two more
  // spaces. A DEVICETABLE parameter prints its value and then its table at the parameter's own
  // depth. "device" is singular for one and plural for two. Flags use eight hex digits after
  // "16#", and a device without a GUID shows "none".
  const std::string expected =
      "table: 2 devices\n"
      "device 0\n"
      "  name: Pump\n"
      "  project: Plant1\n"
      "  instance: P-101\n"
      "  info: feed pump\n"
      "  GUID: {1A2B3C4D-5E6F-7081-92A3-B4C5D6E7F809}\n"
      "  flags: 16#00000005\n"
      "  address: 12\n"
      "  DWORDs: 4\n"
      "  parameters: 4\n"
      "  parameter 1: Speed\n"
      "    comment: rpm\n"
      "    type: (0..3000)\n"
      "    value: 1500\n"
      "  parameter 2: Mode\n"
      "    comment:\n"
      "    type: ENUM\n"
      "    value: Off\n"
      "  parameter 3: Level\n"
      "    comment: comment\n"
      "    type: SINT\n"
      "    value: 10\n"
      "  parameter 4: Valves\n"
      "    comment:\n"
      "    type: DEVICETABLE\n"
      "    value: 0\n"
      "    table: 1 device\n"
      "    device 0\n"
      "      name: Valve\n"
      "      project: Plant1\n"
      "      instance: V-7\n"
      "      info:\n"
      "      GUID: none\n"
      "      flags: 16#00000000\n"
      "      address: 0\n"
      "      DWORDs: 0\n"
      "      parameters: 1\n"
      "      parameter 1: Open\n"
      "        comment: comment\n"
      "        type: BOOL\n"
      "        value: True\n"
      "device 1\n"
      "  name: Pump\n"
      "  project: Plant2\n"
      "  instance: P-201\n"
      "  info:\n"
      "  GUID: none\n"
      "  flags: 16#00000000\n"
      "  address: 0\n"
      "  DWORDs: 0\n"
      "  parameters: 1\n"
      "  parameter 1: Speed\n"
      "    comment: comment\n"
      "    type: DINT\n"
      "    value: 99\n";
  EXPECT_EQ(expected, r.out);
}

TEST_F(ToolsCatalog, ShowRefusesWhatIsNoCatalogue) {
  // Pump(true) and Pump(false, true) give the same fixture in other stored forms. The cases below
  // force a form that does not match them.
  const std::string pump = ReadWholeFile(Pump());
  const std::string truncated = File("truncated.bin"), trailing = File("trailing.bin"),
                    empty = File("empty.bin"), swapped = Pump(true), encoded = Pump(false, true);
  // The file one byte short and the file one byte long both start with a valid catalogue, so the
  // two failures are told apart only by the length check.
  WriteWholeFile(truncated, pump.substr(0, pump.size() - 1));
  WriteWholeFile(trailing, pump + "x");
  WriteWholeFile(empty, "");
  // Each case gives the arguments after "show" and a part of the error text that must appear. Only
  // a part is checked, so the file path in front of the message does not matter.
  struct Case {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"tools-no-such-file.bin"},
       "tools-no-such-file.bin: cannot open it for reading (No such file or directory)"},
      {{"."}, ". is a folder, not a file"},
      {{empty}, "is empty"},
      {{truncated}, "is not a device catalogue (malformed or truncated in all four stored forms)"},
      {{trailing}, "holds 1 byte more after its device catalogue (native byte order, plain)"},
      {{"--native", swapped}, "in the form asked for); it reads with --swap"},
      {{"--plain", encoded}, "it reads with --encoded"},
      {{"--swap", "--plain", encoded}, "it reads with --native and with --encoded"},
  };
  // The trace shows the last argument, which is the file, the only argument that differs between
  // most cases.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    // Each file is refused the same way whether or not --json is asked for, so the check for a
    // catalogue does not depend on the output mode.
    for (const char* json : {"--json=false", "--json"}) {
      std::vector<std::string> args = {"show", json};
      args.insert(args.end(), c.args.begin(), c.args.end());
      const ToolResult r = RunKorutil(args);
      // Exit code 1 marks a bad input file; errors in the command line itself give 2 (see
      // CommandLineErrorsExitWithTwo).
      EXPECT_EQ(1, r.exitCode);
      EXPECT_EQ("", r.out);
      // Each refusal is a single line on stderr and leaves stdout empty, so no partial tree or
      // JSON is printed.
      EXPECT_TRUE(IsOneLine(r.err)) << r.err;
      EXPECT_NE(std::string::npos, r.err.find(c.says)) << r.err;
    }
  }
}

TEST_F(ToolsCatalog, BuildRefusesBadJsonWithItsPlace) {
  // 100000 open brackets go far past the nesting limit. The expected message places the error at
  // column 513, the first bracket beyond a depth of 512.
  const std::string deep(100000, '[');
  // The JSON of each case is checked in order: syntax and encoding first, then keys, types and
  // ranges, each reported with its path such as devices[0].parameters[0].value. Some cases use
  // keys that are close to a real key, such as "nmae", "Devices" and "tipe", so a key must match
  // exactly. A key or string holding a control character is shown with \x and two hex digits. An
  // escaped \n inside a string does not count toward the line numbers in messages.
  struct Case {
    const char* json;
    // Only a part of the message is given, so the file path and any prefix before it are left
    // unchecked.
    const char* says;
  } cases[] = {
      {"{\"devices\": [", "is not valid JSON: parse error at line 1"},
      {"{\"devices\": []}\n[]", "is not valid JSON: parse error at line 2, column 1"},
      {"{\"devices\": [{\"name\": \"\xC3(\"}]}", "is not valid JSON: parse error at line 1"},
      {"{\"devices\": [{\"name\": \"\xED\xA0\x80\"}]}", "is not valid UTF-8"},
      {"{\"devices\": [{\"name\": \"\\udc00\"}]}", "is not valid UTF-8"},
      {"[]", "top level: should be an object"},
      {"{\"devices\": [{\"nmae\": \"x\"}]}", "devices[0].nmae: is not a key of a device"},
      // Keys as long as a known one and starting alike, or differing only in case.
      {"{\"Devices\": []}", "Devices: is not a key of a device table"},
      {"{\"devices\": [{\"parameters\": [{\"type\": \"DINT\", \"tipe\": 1}]}]}",
       "parameters[0].tipe: is not a key of a parameter of type DINT"},
      {"{\"devices\": [{\"parameters\": [{\"type\": \"DINT\", \"i\\u0000\": 1}]}]}",
       "parameters[0].i\\x00: is not a key of a parameter of type DINT"},
      {"{\"devices\": [{\"parameters\": [{\"type\": \"SINT\", \"value\": 300}]}]}",
       "devices[0].parameters[0].value: 300 is out of range (SINT: -128..127)"},
      {"{\"devices\": [{\"parameters\": [{\"type\": \"UDINT\", \"value\": -1}]}]}",
       "devices[0].parameters[0].value: -1 is out of range (UDINT: 0..4294967295)"},
      {"{\"devices\": [{\"parameters\": [{\"type\": \"REAL\", \"value\": 1e39}]}]}",
       "is beyond the range of REAL"},
      {"{\"devices\": [{\"parameters\": [{\"type\": \"DINT\", \"value\": 1.5}]}]}",
       "should be a whole number"},
      {"{\"devices\": [{\"parameters\": [{\"type\": \"FLOAT\"}]}]}", "unknown type \"FLOAT\""},
      {"{\"devices\": [{\"parameters\": [{\"value\": 1}]}]}", "has no \"type\""},
      {"{\"devices\": [{\"parameters\": [{\"type\": \"NONE\", \"value\": 1}]}]}",
       "value: is not a key of a parameter of type NONE"},
      {"{\"devices\": [{\"guid\": \"{123}\"}]}", "devices[0].guid: \"{123}\" is not a GUID"},
      {"{\"devices\": [{\"name\": \"\\u0100\"}]}",
       "devices[0].name: it holds the character U+0100 (\"\xC4\x80\"), which code page cp1252 has "
       "no "
       "byte for"},
      {"{\"devices\": [{\"parameters\": [{\"type\": \"LREAL\", \"value\": 1e400}]}]}",
       "is not valid JSON: the number 1e400 at line 1, column 57 is beyond the range of a double"},
      {"{\"devices\": [\n  2e308]}",
       "is not valid JSON: the number 2e308 at line 2, column 3 is beyond the range of a double"},
      {"\xFF\xFE{\0}\0", "is UTF-16 text; JSON is read as UTF-8"},
      {"{\"devices\": [{\"name\": \"a\\u0000b\"}]}", "U+0000"},
      {"{\"devices\": [{\"parameters\": [{\"type\": \"ENUM\", \"entries\": [{\"txt\": \"x\"}]}]}]}",
       "entries[0].txt: is not a key of an enumeration entry"},
      {"{\"devices\": [{\"parameters\": [{\"type\": \"DEVICETABLE\", \"table\": {\"devices\": "
       "1}}]}]}",
       "devices[0].parameters[0].table.devices: should be a list"},
      // Escaped line ends in a string do not count as lines of the text.
      {"{\"devices\": [{\"name\": \"a\\nb\\n\"}]\n ]", "parse error at line 2, column 2"},
      {"{\"devices\": [{\"guid\": \"{1\\n2}\", \"x\\ty\": 1}]}",
       "devices[0].x\\x09y: is not a key of a device"},
      {"{\"devices\": [{\"guid\": \"{1\\n2}\"}]}", "devices[0].guid: \"{1\\x0A2}\" is not a GUID"},
      {deep.c_str(), "parse error at line 1, column 513: arrays and objects nest deeper than 512"},
  };
  // All cases share one input and one output path. The last check in the loop holds only while no
  // case leaves anything in the output file.
  const std::string json = File("bad.json"), out = File("out.bin");
  for (const Case& c : cases) {
    // The trace shows the JSON text, so a failure names the case.
    SCOPED_TRACE(c.json);
    WriteWholeFile(json, c.json);
    // Each run must exit with 1, write its error as one line, and include the expected text.
    const ToolResult r = RunKorutil({"build", json, "-o", out});
    EXPECT_EQ(1, r.exitCode);
    EXPECT_TRUE(IsOneLine(r.err)) << r.err;
    EXPECT_NE(std::string::npos, r.err.find(c.says)) << r.err;
    EXPECT_EQ("", ReadWholeFile(out)) << "nothing is written for bad input";
  }
  // A missing input file also gives exit code 1, with the system's error text in parentheses.
  const ToolResult missing = RunKorutil({"build", "tools-no-such.json", "-o", out});
  EXPECT_EQ(1, missing.exitCode);
  EXPECT_NE(std::string::npos, missing.err.find("(No such file or directory)")) << missing.err;
}

// Parameters of one type that follow each other take nothing from the one before: not its
// name, comment, value or entries; nor does a device take anything from the one before.
TEST_F(ToolsCatalog, BuildKeepsParametersOfOneTypeApart) {
  // The first STRING parameter, the first DINT and the first ENUM are full. Each is followed by a
  // parameter of the same type with fields left out or empty. A builder that kept fields from the
  // previous parameter would give the second one the first one's name, comment, value or entries.
  // The second device, {}, checks the same between devices.
  const std::string json = File("same.json"), out = File("same.bin");
  WriteWholeFile(json,
                 "{\"devices\": [{\"name\": \"Pump\", \"project\": \"Plant\", \"instance\": "
                 "\"P-1\", \"info\": \"an info text longer than a room\", \"guid\": "
                 "\"{12345678-9ABC-DEF0-1234-56789ABCDEF0}\", \"flags\": 5, \"address\": 7, "
                 "\"dwords\": 3, \"reserved\": 9, \"parameters\": ["
                 "{\"id\": 1, \"name\": \"First\", \"comment\": \"a comment longer than a room\", "
                 "\"type\": \"STRING\", \"value\": \"a value longer than sixteen bytes\"},"
                 "{\"id\": 2, \"type\": \"STRING\", \"value\": \"\"},"
                 "{\"id\": 3, \"name\": \"Third\", \"type\": \"DINT\", \"value\": -7},"
                 "{\"id\": 4, \"type\": \"DINT\", \"value\": 0},"
                 "{\"id\": 5, \"name\": \"Mode\", \"type\": \"ENUM\", \"entries\": "
                 "[{\"value\": 1, \"text\": \"On\"}, {\"value\": 2, \"text\": \"Off\"}], "
                 "\"value\": 2},"
                 "{\"id\": 6, \"type\": \"ENUM\", \"value\": 0}]}, {}]}");
  // The result is read back through show --json, so the checks below look at what was stored.
  ASSERT_EQ(0, RunKorutil({"build", json, "-o", out}).exitCode);
  const rapidjson::Document shown = Json(RunKorutil({"show", "--json", out}).out);
  ASSERT_TRUE(shown.IsObject());
  const rapidjson::Value& p = shown["devices"][0]["parameters"];
  // All six parameters must come back, in the order they were given.
  ASSERT_EQ(6u, p.Size());
  // An absent text and an empty one are stored alike.
  const auto text = [](const rapidjson::Value& v, const char* key) {
    // A key that is missing counts as an empty string, so the checks hold whether show leaves out
    // an empty text or writes it.
    return v.HasMember(key) ? std::string(v[key].GetString()) : std::string();
  };
  const auto count = [](const rapidjson::Value& v, const char* key) {
    // A missing list counts as zero entries, for the same reason.
    return v.HasMember(key) ? v[key].Size() : 0u;
  };
  EXPECT_EQ("First", text(p[0], "name"));
  EXPECT_EQ("a comment longer than a room", text(p[0], "comment"));
  EXPECT_EQ("a value longer than sixteen bytes", text(p[0], "value"));
  // Parameter 2 keeps its own id but gets none of parameter 1's texts.
  EXPECT_EQ(2, p[1]["id"].GetInt());
  EXPECT_EQ("", text(p[1], "name"));
  EXPECT_EQ("", text(p[1], "comment"));
  EXPECT_EQ("", text(p[1], "value"));
  EXPECT_EQ(-7, p[2]["value"].GetInt());
  EXPECT_EQ("", text(p[3], "name"));
  // 0 and not -7: the DINT before it does not leak its value.
  EXPECT_EQ(0, p[3]["value"].GetInt());
  ASSERT_EQ(2u, count(p[4], "entries"));
  EXPECT_EQ("Off", text(p[4]["entries"][1], "text"));
  EXPECT_EQ(2, p[4]["value"].GetInt());
  EXPECT_EQ("", text(p[5], "name"));
  // The second ENUM has no entries of its own; it must not take the first one's two.
  EXPECT_EQ(0u, count(p[5], "entries"));
  EXPECT_EQ(0, p[5]["value"].GetInt());

  const rapidjson::Value& first = shown["devices"][0];
  // The first device's long info text and its reserved word are kept.
  EXPECT_EQ("an info text longer than a room", text(first, "info"));
  EXPECT_EQ(9u, first["reserved"].GetUint());
  const rapidjson::Value& second = shown["devices"][1];
  for (const char* key : {"name", "project", "instance", "info"})
    EXPECT_EQ("", text(second, key)) << key;
  // In JSON, a device built without a GUID shows one with only zero digits.
  EXPECT_EQ("{00000000-0000-0000-0000-000000000000}", text(second, "guid"));
  for (const char* key : {"flags", "address", "dwords", "reserved"})
    EXPECT_TRUE(!second.HasMember(key) || second[key].GetUint() == 0) << key;
  EXPECT_EQ(0u, count(second, "parameters"));
}

// A key given twice takes its last value, at every level.
TEST_F(ToolsCatalog, BuildTakesTheLastOfARepeatedKey) {
  const std::string json = File("twice.json"), out = File("twice.bin");
  WriteWholeFile(json,
                 "{\"devices\": [{\"name\": \"A\", \"name\": \"B\", \"parameters\": [{\"type\": "
                 "\"SINT\", \"value\": 300, \"type\": \"DINT\", \"value\": 2}]}], \"reserved\": 1, "
                 "\"reserved\": 0}");
  ASSERT_EQ(0, RunKorutil({"build", json, "-o", out}).exitCode);
  const rapidjson::Document shown = Json(RunKorutil({"show", "--json", out}).out);
  ASSERT_TRUE(shown.IsObject());
  // The top-level reserved word ends up 0 after its second key, and show --json then leaves the
  // key out.
  EXPECT_FALSE(shown.HasMember("reserved"));
  EXPECT_STREQ("B", shown["devices"][0]["name"].GetString());
  EXPECT_STREQ("DINT", shown["devices"][0]["parameters"][0]["type"].GetString());
  EXPECT_EQ(2, shown["devices"][0]["parameters"][0]["value"].GetInt());
}

// Deeper nesting than the checked load reads back is refused when building.
TEST_F(ToolsCatalog, BuildRefusesTablesNestedTooDeep) {
  // nested(1) is a table with no devices. Each pass of the loop wraps the text in a device whose
  // only DEVICETABLE parameter holds the previous table. So nested(n) has n tables, one inside the
  // other.
  auto nested = [](int levels) {
    std::string json = "{\"devices\": []}";
    for (int i = 1; i < levels; ++i)
      json = "{\"devices\": [{\"parameters\": [{\"type\": \"DEVICETABLE\", \"table\": " + json +
             "}]}]}";
    return json;
  };
  const std::string json = File("deep.json"), out = File("deep.bin");
  // 32 tables are built and then read back by show, so the build limit matches what loading
  // allows.
  WriteWholeFile(json, nested(32));
  ToolResult r = RunKorutil({"build", json, "-o", out});
  ASSERT_EQ(0, r.exitCode) << r.err;
  r = RunKorutil({"show", out});
  EXPECT_EQ(0, r.exitCode) << r.err;
  // One more level, 33, is refused at build time with the limit in the message.
  WriteWholeFile(json, nested(33));
  r = RunKorutil({"build", json, "-o", out});
  EXPECT_EQ(1, r.exitCode);
  EXPECT_NE(std::string::npos, r.err.find("nest deeper than 32 levels")) << r.err;
}

TEST_F(ToolsCatalog, BuildReadsStandardInput) {
  const std::string json = File("in.json"), out = File("in.bin");
  WriteWholeFile(json,
                 "{\"devices\": [{\"name\": \"X\", \"parameters\": "
                 "[{\"id\": 4, \"name\": \"n\", \"type\": \"INT\", \"value\": -2}]}]}");
  // "-" as the input makes build read standard input. The file written above is passed as
  // RunKorutil's second argument, which supplies that input.
  ToolResult r = RunKorutil({"build", "-", "-o", out}, json);
  ASSERT_EQ(0, r.exitCode) << r.err;
  // The old two-word form: "x" matches the device "X" in any letter case, and "4" alone picks the
  // parameter with id 4.
  r = RunKorutil({"get", out, "x", "4"});
  EXPECT_EQ(0, r.exitCode) << r.err;
  EXPECT_EQ("-2\n", r.out);
}

// A path, or the old DEVICE PARAM form with --project and --instance.
TEST_F(ToolsCatalog, GetFindsDeviceAndParameter) {
  // The fixture has two devices named Pump, in projects Plant1 and Plant2, and a Valve inside the
  // first one's Valves table. A path names a device as Name[project:instance], Name[instance] or
  // Name[project:]. "/#N" picks a parameter by id, and a DEVICETABLE parameter's name steps into
  // its table.
  const std::string pump = Pump();
  struct Case {
    std::vector<std::string> args;
    const char* out;
  } cases[] = {
      {{"Pump[P-101]/Speed"}, "1500\n"},
      {{"PUMP[plant1:p-101]/speed"}, "1500\n"},  // letter case ignored
      {{"Pump[Plant2:P-201]/Speed"}, "99\n"},
      {{"Pump[Plant1:]/#2"}, "Off\n"},  // project alone; parameter by id
      {{"Pump[P-101]/Valves/Valve/Open"}, "True\n"},
      {{"Pump[P-101]/Valves/Valve[Plant1:V-7]/Open"}, "True\n"},
      {{"Valve/Open"}, "True\n"},  // the first device is found at any depth
      {{"Pump[P-101]/Valves"}, "0\n"},
      {{"Pump", "Speed", "--project", "Plant2"}, "99\n"},  // the old form
      {{"Pump", "Speed", "--instance", "p-201"}, "99\n"},
      {{"Pump", "2", "--instance", "P-101"}, "Off\n"},  // an id alone, in the old form
      {{"Valve", "Open"}, "True\n"},
  };
  for (const Case& c : cases) {
    // The trace shows the first argument, which is the path in the new form and the device name in
    // the old form.
    SCOPED_TRACE(c.args[0]);
    // Each case adds its arguments after get and the fixture file.
    std::vector<std::string> args = {"get", pump};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ToolResult r = RunKorutil(args);
    EXPECT_EQ(0, r.exitCode) << r.err;
    EXPECT_EQ(c.out, r.out);
  }
}

TEST_F(ToolsCatalog, GetAndSetRefuseUnknownAndAmbiguousNames) {
  const std::string pump = Pump();
  // The file is read before the cases so the final check can show that no refused set changed it.
  const std::string before = ReadWholeFile(pump);
  // Each error helps find the right name. An unknown device lists every device by full path,
  // nested ones included. An ambiguous name lists its matches. An unknown parameter lists the
  // parameters with their ids. A bad enumeration value lists the entries it may take. Selection of
  // a DEVICETABLE parameter cannot be set.
  struct Case {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"get", pump, "Pomp/Speed"},
       ": no device Pomp (devices: Pump[Plant1:P-101], "
       "Pump[Plant1:P-101]/Valves/Valve[Plant1:V-7], "
       "Pump[Plant2:P-201])"},
      {{"get", pump, "Pump/Speed"},
       "the name Pump matches 2 devices: Pump[Plant1:P-101], Pump[Plant2:P-201]; name one with"},
      {{"set", pump, "Pump", "Speed", "1"}, "the name Pump matches 2 devices"},
      {{"get", pump, "Pump", "Speed", "--project", "Plant9"}, "no device Pump[Plant9:]"},
      {{"get", pump, "Pump[P-101]/Sped"},
       "Pump[Plant1:P-101] has no parameter \"Sped\" (parameters: Speed (#1), Mode (#2)"},
      {{"get", pump, "Pump[P-101]/#9"}, "has no parameter \"#9\""},
      {{"get", pump, "Pump[P-101]/Pumps/Valve/Open"}, "no device-table parameter \"Pumps\""},
      {{"get", pump, "Pump[P-101]"}, "is not a parameter path"},
      {{"get", pump, "Pump[P-101/Speed"}, "\"Pump[P-101/Speed\" is not a parameter path"},
      {{"get", pump, "Pump[a[b]]/Speed"}, "\"Pump[a[b]]\" in \"Pump[a[b]]/Speed\" is not a device"},
      {{"set", pump, "Pump[P-101]/Mode=Manual"},
       "Pump[Plant1:P-101]/Mode: \"Manual\" is not an entry: it takes one of the entries: Off, "
       "Auto"},
      {{"set", pump, "Pump[P-101]/Valves=1"}, "its selection is not stored"},
      {{"set", pump, "Pump[P-101]/Speed"}, "give PATH=VALUE assignments, or DEVICE PARAM VALUE"},
      {{"set", pump, "Pump[P-101]/Speed=1", "Level"}, "\"Level\" is not an assignment PATH=VALUE"},
      {{"get", "tools-missing.bin", "Pump/Speed"}, "(No such file or directory)"},
  };
  for (const Case& c : cases) {
    // args[2] is the path or device word of each case; args[1] is the file.
    SCOPED_TRACE(c.args[2]);
    const ToolResult r = RunKorutil(c.args);
    // Each case exits with 1, leaves stdout empty, and gives a one-line error that holds the
    // expected text.
    EXPECT_EQ(1, r.exitCode);
    EXPECT_EQ("", r.out);
    EXPECT_TRUE(IsOneLine(r.err)) << r.err;
    EXPECT_NE(std::string::npos, r.err.find(c.says)) << r.err;
  }
  // Two cases above are sets; neither may change any byte of the file.
  EXPECT_TRUE(before == ReadWholeFile(pump)) << "a refused set changed the file";
}

// set checks the text strictly, stores it through the parameter's own SetValue, keeps the
// file's stored form, and prints the value as stored.
TEST_F(ToolsCatalog, SetStoresStrictValuesInTheFilesForm) {
  // Both byte orders are tried with encoded files. Each assignment must come back through get when
  // get is forced to the same form, which shows set wrote the file in that form again.
  for (bool swap : {false, true}) {
    SCOPED_TRACE(swap ? "swap" : "native");
    // The cases run one after another on this file, so each set sees the changes of the ones
    // before it.
    const std::string pump = Pump(swap, true);
    struct Case {
      const char* assignment;
      const char* stored;
    } cases[] = {
        {"Pump[P-101]/Speed=16#10", "16"},
        {"Pump[P-101]/Speed=3000", "3000"},
        {"Pump[P-101]/Level=-128", "-128"},
        {"Pump[P-101]/mode=AUTO", "Auto"},  // entry text in any case
        {"Valve/Open=false", "False"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.assignment);
      ToolResult r = RunKorutil({"set", pump, c.assignment});
      ASSERT_EQ(0, r.exitCode) << r.err;
      EXPECT_EQ(c.stored + std::string("\n"), r.out);
      // The path is the text before '='. For example "Valve/Open=false" gives "Valve/Open".
      const std::string path =
          std::string(c.assignment).substr(0, std::string(c.assignment).find('='));
      // The form flags are forced here, so if set had stored the file in another form, this get
      // would fail.
      r = RunKorutil({"get", swap ? "--swap" : "--native", "--encoded", pump, path});
      EXPECT_EQ(c.stored + std::string("\n"), r.out) << r.err;
    }
    // The old form, with a negative value after "--".
    ToolResult r = RunKorutil({"set", "--instance", "P-101", pump, "Pump", "Level", "--", "-5"});
    EXPECT_EQ("-5\n", r.out) << r.err;
    // Out of range: refused, or limited with --clamp and said.
    r = RunKorutil({"set", pump, "Pump[P-101]/Speed=99999"});
    EXPECT_EQ(1, r.exitCode);
    EXPECT_NE(std::string::npos,
              r.err.find("Pump[Plant1:P-101]/Speed: 99999 is out of range (0..3000); --clamp"))
        << r.err;
    // With --clamp the value is set to the nearest bound, 3000. The tool still succeeds, prints
    // 3000, and prints one line on stderr saying what it limited.
    r = RunKorutil({"set", "--clamp", pump, "Pump[P-101]/Speed=99999"});
    EXPECT_EQ(0, r.exitCode) << r.err;
    EXPECT_EQ("3000\n", r.out);
    EXPECT_EQ("korutil: Pump[Plant1:P-101]/Speed: 99999 is outside 0..3000, limited to 3000\n",
              r.err);
    // Plant2's Pump keeps its Speed of 99, so the sets above changed only the device their path
    // named.
    r = RunKorutil({"show", pump});
    EXPECT_EQ(0, r.exitCode) << r.err;
    EXPECT_NE(std::string::npos, r.out.find("value: 99\n")) << "the other pump is left alone";
  }
}

// Several assignments are checked first and written once; one refusal writes nothing.
TEST_F(ToolsCatalog, SetManyIsAllOrNothing) {
  // A snapshot of the file before the failing run, to show that nothing was written.
  const std::string pump = Pump();
  const std::string before = ReadWholeFile(pump);
  // Two of the four assignments are bad: Level gets "abc" and Nothing does not exist. Both errors
  // must be reported, so every assignment is checked before any write, and the run ends by saying
  // nothing was changed.
  ToolResult r = RunKorutil({"set", pump, "Pump[P-101]/Speed=10", "Pump[P-101]/Level=abc",
                             "Pump[P-201]/Speed=1", "Pump[P-101]/Nothing=1"});
  EXPECT_EQ(1, r.exitCode);
  EXPECT_EQ("", r.out);
  EXPECT_NE(std::string::npos,
            r.err.find("Pump[Plant1:P-101]/Level: \"abc\" is not a value of SINT"))
      << r.err;
  EXPECT_NE(std::string::npos, r.err.find("has no parameter \"Nothing\"")) << r.err;
  EXPECT_NE(std::string::npos, r.err.find("nothing was changed")) << r.err;
  EXPECT_TRUE(before == ReadWholeFile(pump));

  // Speed of P-101 is set to 10 and later to 20. Both of its lines print 20. So all assignments
  // are applied before the stored values are read back and printed, each line in the order it was
  // given.
  r = RunKorutil(
      {"set", pump, "Pump[P-101]/Speed=10", "Pump[P-201]/Speed=1", "Pump[P-101]/Speed=20"});
  ASSERT_EQ(0, r.exitCode) << r.err;
  EXPECT_EQ(
      "Pump[Plant1:P-101]/Speed=20\nPump[Plant2:P-201]/Speed=1\nPump[Plant1:P-101]/Speed=20\n",
      r.out);

  const std::string list = File("list.txt");
  // A --from list ignores lines starting with '#' and blank lines. It accepts CRLF line ends and
  // leading spaces. Each printed line shows the resolved full path, for example Valve/Open=0
  // becomes .../Valve[Plant1:V-7]/Open=False.
  WriteWholeFile(list, "# a comment line\nPump[P-101]/Mode=Auto\r\n\n  Valve/Open=0\n");
  r = RunKorutil({"set", pump, "--from", list});
  ASSERT_EQ(0, r.exitCode) << r.err;
  EXPECT_EQ(
      "Pump[Plant1:P-101]/Mode=Auto\nPump[Plant1:P-101]/Valves/Valve[Plant1:V-7]/Open=False\n",
      r.out);
  // The first line is valid but the second is not. The error gives the list's line number as ":2:"
  // and the file stays as it was.
  WriteWholeFile(list, "Pump[P-101]/Mode=Auto\nPump[P-101]/Mode=Manual\n");
  const std::string kept = ReadWholeFile(pump);
  r = RunKorutil({"set", pump, "--from", list});
  EXPECT_EQ(1, r.exitCode);
  EXPECT_NE(std::string::npos, r.err.find(":2: Pump[Plant1:P-101]/Mode: \"Manual\"")) << r.err;
  EXPECT_TRUE(kept == ReadWholeFile(pump));
}

// Mistakes in the command line exit with 2, unlike bad files or values, which exit with 1. Each
// still gives one line on stderr and nothing on stdout.
TEST_F(ToolsCatalog, CommandLineErrorsExitWithTwo) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{}, "A subcommand is required"},
      {{"frobnicate"}, "frobnicate"},
      {{"show"}, "FILE is required"},
      {{"build", "x.json"}, "--output is required"},
      {{"get", "f"}, "PATH is required"},
      {{"get", "f", "a", "b", "c"}, "give one PATH, or DEVICE and PARAM"},
      {{"set", "f"}, "VALUE is required"},
      {{"show", "--colour", "f"}, "--colour"},
      {{"guid", "a", "b"}, "b"},
      {{"show", "--swap", "--native", "f"}, "--swap and --native contradict each other"},
      {{"show", "--codepage", "ebcdic", "f"}, "unknown code page"},
      {{"export", "--csv", "--tsv", "f"}, "--csv and --tsv contradict each other"},
  };
  for (const Case& c : cases) {
    const ToolResult r = RunKorutil(c.args);
    EXPECT_EQ(2, r.exitCode);
    EXPECT_EQ("", r.out);
    EXPECT_TRUE(IsOneLine(r.err)) << r.err;
    EXPECT_NE(std::string::npos, r.err.find(c.says)) << r.err;
  }
  // --help is not an error: it exits with 0 and prints the usage on stdout.
  const ToolResult help = RunKorutil({"set", "--help"});
  EXPECT_EQ(0, help.exitCode);
  EXPECT_NE(std::string::npos, help.out.find("Usage: korutil set [OPTIONS] FILE [WORDS...]"))
      << help.out;
}

}  // namespace

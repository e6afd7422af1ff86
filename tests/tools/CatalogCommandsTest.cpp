// CatalogCommandsTest.cpp - korutil show, build, get and set on stored catalogues.
#include "tests/tools/CatalogFixtures.h"
#include "tests/tools/ToolRunner.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

class ToolsCatalog : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const std::string& file : files_) std::remove(file.c_str());
  }

  // A file name of this test, removed afterwards.
  std::string File(const std::string& suffix) {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name =
        std::string("tools-") + info->name() + "-" + std::to_string(files_.size()) + "-" + suffix;
    files_.push_back(name);
    return name;
  }

  std::string Pump(bool swap = false, bool encoded = false) {
    DeviceTable table;
    MakePumpCatalog(table);
    const std::string path = File("pump.bin");
    EXPECT_TRUE(StoreCatalog(path, table, swap, encoded));
    return path;
  }

  std::vector<std::string> files_;
};

// Every parameter type and a nested table survive show --json and build, in every form.
TEST_F(ToolsCatalog, ShowJsonThenBuildGivesTheSameBytes) {
  struct Form {
    bool swap, encoded;
  } forms[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  for (const Form& form : forms) {
    SCOPED_TRACE(std::string(form.swap ? "swap " : "") + (form.encoded ? "encoded" : ""));
    DeviceTable table;
    MakeEveryTypeCatalog(table);
    const std::string original = File("original.bin");
    const std::string json = File("catalog.json");
    const std::string rebuilt = File("rebuilt.bin");
    ASSERT_TRUE(StoreCatalog(original, table, form.swap, form.encoded));
    const std::string f1 = form.swap ? "--swap" : "--swap=false";
    const std::string f2 = form.encoded ? "--encoded" : "--encoded=false";

    ToolResult shown = RunKorutil({"show", "--json", f1, f2, original});
    ASSERT_EQ(0, shown.exitCode) << shown.err;
    WriteWholeFile(json, shown.out);
    ToolResult built = RunKorutil({"build", json, "-o", rebuilt, f1, f2});
    ASSERT_EQ(0, built.exitCode) << built.err;
    EXPECT_EQ("", built.out);
    const std::string before = ReadWholeFile(original), after = ReadWholeFile(rebuilt);
    EXPECT_EQ(before.size(), after.size());
    EXPECT_TRUE(before == after) << "the rebuilt catalogue differs";
  }
}

// The JSON form carries the odd values exactly and in readable form.
TEST_F(ToolsCatalog, JsonFormShowsExactValues) {
  DeviceTable table;
  MakeEveryTypeCatalog(table);
  const std::string path = File("every.bin");
  ASSERT_TRUE(StoreCatalog(path, table, false, false));
  const ToolResult r = RunKorutil({"show", "--json", path});
  ASSERT_EQ(0, r.exitCode) << r.err;
  const nlohmann::json json = nlohmann::json::parse(r.out, nullptr, false);
  ASSERT_FALSE(json.is_discarded());
  EXPECT_EQ(0x11223344u, json["reserved"]);
  const nlohmann::json& device = json["devices"][0];
  EXPECT_EQ(0xCAFEF00Du, device["reserved"]);
  EXPECT_EQ("Plant\xC3\x84", device["project"]);  // the byte C4 as U+00C4
  EXPECT_EQ("{1A2B3C4D-5E6F-7081-92A3-B4C5D6E7F809}", device["guid"]);
  EXPECT_EQ(0x80000005u, device["flags"]);
  auto parameter = [&](const char* name) {
    for (const nlohmann::json& p : device["parameters"])
      if (p["name"] == name) return p;
    return nlohmann::json();
  };
  EXPECT_EQ(2, parameter("bool2")["value"]);
  EXPECT_EQ(0.1, parameter("real")["value"]);  // the float's shortest decimal
  EXPECT_EQ("16#7FC00123", parameter("realNaN")["value"]);
  EXPECT_EQ("SUBRANGE_LREAL", parameter("subrangeLReal")["type"]);
  EXPECT_EQ("16#FFF0000000000000", parameter("subrangeLReal")["lower"]);
  EXPECT_EQ(7, parameter("enum")["value"]);
  EXPECT_EQ(3u, parameter("enum")["entries"].size());
  EXPECT_EQ(25, parameter("unknownCode")["type"]);
  EXPECT_EQ(0x01020304u,
            parameter("table")["table"]["devices"][0]["parameters"][1]["table"]["reserved"]);
}

TEST_F(ToolsCatalog, ShowPrintsAnIndentedTree) {
  const ToolResult r = RunKorutil({"show", Pump()});
  ASSERT_EQ(0, r.exitCode) << r.err;
  EXPECT_EQ("", r.err);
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
  const std::string pump = ReadWholeFile(Pump());
  const std::string truncated = File("truncated.bin"), trailing = File("trailing.bin"),
                    empty = File("empty.bin"), swapped = Pump(true), encoded = Pump(false, true);
  WriteWholeFile(truncated, pump.substr(0, pump.size() - 1));
  WriteWholeFile(trailing, pump + "x");
  WriteWholeFile(empty, "");
  struct Case {
    std::string file;
    const char* says;
  } cases[] = {
      {"tools-no-such-file.bin", "no such file"},
      {".", "is a folder"},
      {empty, "is empty"},
      {truncated, "is not a device catalogue"},
      {trailing, "holds 1 byte more after its device catalogue"},
      {swapped, "it reads with --swap"},
      {encoded, "it reads with --encoded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    for (const char* json : {"--json=false", "--json"}) {
      const ToolResult r = RunKorutil({"show", json, c.file});
      EXPECT_EQ(1, r.exitCode);
      EXPECT_EQ("", r.out);
      EXPECT_TRUE(IsOneLine(r.err)) << r.err;
      EXPECT_NE(std::string::npos, r.err.find(c.says)) << r.err;
    }
  }
}

TEST_F(ToolsCatalog, BuildRefusesBadJsonWithItsPlace) {
  struct Case {
    const char* json;
    const char* says;
  } cases[] = {
      {"{\"devices\": [", "is not valid JSON: parse error at line 1"},
      {"[]", "top level: should be an object"},
      {"{\"devices\": [{\"nmae\": \"x\"}]}", "devices[0].nmae: is not a key of a device"},
      {"{\"devices\": [{\"parameters\": [{\"type\": \"SINT\", \"value\": 300}]}]}",
       "devices[0].parameters[0].value: 300 is out of range (SINT: -128..127)"},
      {"{\"devices\": [{\"parameters\": [{\"type\": \"UDINT\", \"value\": -1}]}]}",
       "devices[0].parameters[0].value: -1 is out of range (0..4294967295)"},
      {"{\"devices\": [{\"parameters\": [{\"type\": \"REAL\", \"value\": 1e39}]}]}",
       "is beyond the range of REAL"},
      {"{\"devices\": [{\"parameters\": [{\"type\": \"DINT\", \"value\": 1.5}]}]}",
       "should be a whole number"},
      {"{\"devices\": [{\"parameters\": [{\"type\": \"FLOAT\"}]}]}", "unknown type \"FLOAT\""},
      {"{\"devices\": [{\"parameters\": [{\"value\": 1}]}]}", "has no \"type\""},
      {"{\"devices\": [{\"parameters\": [{\"type\": \"NONE\", \"value\": 1}]}]}",
       "value: is not a key of a parameter of type NONE"},
      {"{\"devices\": [{\"guid\": \"{123}\"}]}", "devices[0].guid: \"{123}\" is not a GUID"},
      {"{\"devices\": [{\"name\": \"\\u20AC\"}]}", "beyond U+00FF"},
      {"{\"devices\": [{\"name\": \"a\\u0000b\"}]}", "U+0000"},
      {"{\"devices\": [{\"parameters\": [{\"type\": \"ENUM\", \"entries\": [{\"txt\": \"x\"}]}]}]}",
       "entries[0].txt: is not a key of an enumeration entry"},
      {"{\"devices\": [{\"parameters\": [{\"type\": \"DEVICETABLE\", \"table\": {\"devices\": "
       "1}}]}]}",
       "devices[0].parameters[0].table.devices: should be a list"},
  };
  const std::string json = File("bad.json"), out = File("out.bin");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    WriteWholeFile(json, c.json);
    const ToolResult r = RunKorutil({"build", json, "-o", out});
    EXPECT_EQ(1, r.exitCode);
    EXPECT_TRUE(IsOneLine(r.err)) << r.err;
    EXPECT_NE(std::string::npos, r.err.find(c.says)) << r.err;
    EXPECT_EQ("", ReadWholeFile(out)) << "nothing is written for bad input";
  }
  const ToolResult missing = RunKorutil({"build", "tools-no-such.json", "-o", out});
  EXPECT_EQ(1, missing.exitCode);
  EXPECT_NE(std::string::npos, missing.err.find("no such file")) << missing.err;
}

// Deeper nesting than the checked load reads back is refused when building.
TEST_F(ToolsCatalog, BuildRefusesTablesNestedTooDeep) {
  auto nested = [](int levels) {
    std::string json = "{\"devices\": []}";
    for (int i = 1; i < levels; ++i)
      json = "{\"devices\": [{\"parameters\": [{\"type\": \"DEVICETABLE\", \"table\": " + json +
             "}]}]}";
    return json;
  };
  const std::string json = File("deep.json"), out = File("deep.bin");
  WriteWholeFile(json, nested(32));
  ToolResult r = RunKorutil({"build", json, "-o", out});
  ASSERT_EQ(0, r.exitCode) << r.err;
  r = RunKorutil({"show", out});
  EXPECT_EQ(0, r.exitCode) << r.err;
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
  ToolResult r = RunKorutil({"build", "-", "-o", out}, json);
  ASSERT_EQ(0, r.exitCode) << r.err;
  r = RunKorutil({"get", out, "x", "4"});
  EXPECT_EQ(0, r.exitCode) << r.err;
  EXPECT_EQ("-2\n", r.out);
}

TEST_F(ToolsCatalog, GetFindsDeviceAndParameter) {
  const std::string pump = Pump();
  struct Case {
    std::vector<std::string> args;
    const char* out;
  } cases[] = {
      {{"get", pump, "Pump", "Speed"}, "1500\n"},
      {{"get", pump, "PUMP", "speed"}, "1500\n"},  // letter case ignored
      {{"get", pump, "Pump", "2"}, "Off\n"},       // by id
      {{"get", pump, "Pump", "Speed", "--project", "Plant2"}, "99\n"},
      {{"get", pump, "Pump", "Speed", "--instance", "p-201"}, "99\n"},
      {{"get", pump, "Valve", "Open"}, "True\n"},  // a device of a nested table
      {{"get", pump, "Pump", "Valves"}, "0\n"},
  };
  for (const Case& c : cases) {
    const ToolResult r = RunKorutil(c.args);
    EXPECT_EQ(0, r.exitCode) << r.err;
    EXPECT_EQ(c.out, r.out);
  }
}

TEST_F(ToolsCatalog, GetAndSetRefuseUnknownNames) {
  const std::string pump = Pump();
  const std::string before = ReadWholeFile(pump);
  struct Case {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"get", pump, "Pomp", "Speed"}, "no device \"Pomp\" in tools-"},
      {{"get", pump, "Pump", "Speed", "--project", "Plant9"}, "of project \"Plant9\""},
      {{"get", pump, "Pump", "Sped"}, "has no parameter \"Sped\" (parameters: Speed (id 1), Mode"},
      {{"get", pump, "Pump", "9"}, "has no parameter \"9\""},
      {{"set", pump, "Pomp", "Speed", "1"}, "(devices: Pump, Pump)"},
      {{"set", pump, "Pump", "Mode", "Manual"}, "has no entry \"Manual\" (entries: Off, Auto)"},
      {{"set", pump, "Pump", "Valves", "1"}, "its selection is not stored"},
      {{"get", "tools-missing.bin", "Pump", "Speed"}, "no such file"},
  };
  for (const Case& c : cases) {
    const ToolResult r = RunKorutil(c.args);
    EXPECT_EQ(1, r.exitCode);
    EXPECT_EQ("", r.out);
    EXPECT_TRUE(IsOneLine(r.err)) << r.err;
    EXPECT_NE(std::string::npos, r.err.find(c.says)) << r.err;
  }
  EXPECT_TRUE(before == ReadWholeFile(pump)) << "a refused set changed the file";
}

// set goes through the parameter's own SetValue: parsed, limited, and shown as stored.
TEST_F(ToolsCatalog, SetStoresTheValueAsTheLibraryDoes) {
  for (bool swap : {false, true}) {
    SCOPED_TRACE(swap ? "swap" : "plain");
    const std::string pump = Pump(swap, true);
    const std::string flag = swap ? "--swap" : "--swap=false";
    struct Case {
      const char* param;
      const char* value;
      const char* stored;
    } cases[] = {
        {"Speed", "99999", "3000"},  // limited to the subrange
        {"Speed", "16#10", "16"},    // based number
        {"Level", "-300", "-128"},   // limited to SINT
        {"Level", "7.9", "7"},       // truncated
        {"mode", "AUTO", "Auto"},    // entry text in any case
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.param + std::string("=") + c.value);
      ToolResult r = RunKorutil({"set", "--encoded", flag, pump, "Pump", c.param, c.value});
      ASSERT_EQ(0, r.exitCode) << r.err;
      EXPECT_EQ(c.stored + std::string("\n"), r.out);
      r = RunKorutil({"get", "--encoded", flag, pump, "Pump", c.param});
      EXPECT_EQ(c.stored + std::string("\n"), r.out) << r.err;
    }
    // A negative value after "--"; a nested device; the other pump is left alone.
    ToolResult r = RunKorutil({"set", "--encoded", flag, pump, "Pump", "Level", "--", "-5"});
    EXPECT_EQ("-5\n", r.out) << r.err;
    r = RunKorutil({"set", "--encoded", flag, pump, "Valve", "Open", "false"});
    EXPECT_EQ("False\n", r.out) << r.err;
    r = RunKorutil({"show", "--encoded", flag, pump});
    EXPECT_EQ(0, r.exitCode) << r.err;
    EXPECT_NE(std::string::npos, r.out.find("      parameter 1: Open\n        comment: comment\n"
                                            "        type: BOOL\n        value: False\n"));
    EXPECT_NE(std::string::npos, r.out.find("value: 99\n"));
  }
}

TEST_F(ToolsCatalog, CommandLineErrorsExitWithTwo) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{}, "A subcommand is required"},         {{"frobnicate"}, "frobnicate"},
      {{"show"}, "FILE is required"},           {{"build", "x.json"}, "--output is required"},
      {{"get", "f", "d"}, "PARAM is required"}, {{"set", "f", "d", "p"}, "VALUE is required"},
      {{"show", "--colour", "f"}, "--colour"},  {{"guid", "a", "b"}, "b"},
  };
  for (const Case& c : cases) {
    const ToolResult r = RunKorutil(c.args);
    EXPECT_EQ(2, r.exitCode);
    EXPECT_EQ("", r.out);
    EXPECT_TRUE(IsOneLine(r.err)) << r.err;
    EXPECT_NE(std::string::npos, r.err.find(c.says)) << r.err;
  }
  const ToolResult help = RunKorutil({"set", "--help"});
  EXPECT_EQ(0, help.exitCode);
  EXPECT_NE(std::string::npos,
            help.out.find("Usage: korutil set [OPTIONS] FILE DEVICE PARAM VALUE"));
}

}  // namespace

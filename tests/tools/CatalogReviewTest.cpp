// CatalogReviewTest.cpp - korutil diff, check, info and export, standard input and output,
// stored-form detection and code pages, run as a user would.
#include "tests/tools/CatalogFixtures.h"
#include "tests/tools/ToolFiles.h"
#include "tests/tools/ToolRunner.h"
#include "tools/CatalogLoad.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using ToolsReview = ToolFiles;

// diff exits 0 with no output when the catalogues match even though their stored forms differ, and
// exits 1 with one line per changed path once they differ.
TEST_F(ToolsReview, DiffExitsOneWhenDifferentAndListsByPath) {
  const std::string a = Pump(), b = Pump(true, true);  // the same catalogue in two forms
  ToolResult r = RunKorutil({"diff", a, b});
  EXPECT_EQ(0, r.exitCode) << r.err;
  EXPECT_EQ("", r.out);
  // Both edits go into b; "Valve/Open" reaches the valve inside Pump's nested Valves table.
  ASSERT_EQ(0, RunKorutil({"set", b, "Pump[P-101]/Speed=2000", "Valve/Open=False"}).exitCode);
  r = RunKorutil({"diff", a, b});
  // Exit 1 with an empty error stream means "different", not "failed".
  EXPECT_EQ(1, r.exitCode);
  EXPECT_EQ("", r.err);
  EXPECT_EQ(
      "Pump[Plant1:P-101]/Speed: value 1500 -> 2000\n"
      "Pump[Plant1:P-101]/Valves/Valve[Plant1:V-7]/Open: value True -> False\n",
      r.out);
  // The JSON form lists the same two changes as objects with path, change, old and new.
  r = RunKorutil({"diff", "--json", a, b});
  EXPECT_EQ(1, r.exitCode);
  const rapidjson::Document json = Json(r.out);
  ASSERT_TRUE(json.IsArray()) << r.out;
  ASSERT_EQ(2u, json.Size());
  EXPECT_STREQ("Pump[Plant1:P-101]/Speed", json[0]["path"].GetString());
  EXPECT_STREQ("value", json[0]["change"].GetString());
  EXPECT_STREQ("1500", json[0]["old"].GetString());
  EXPECT_STREQ("2000", json[0]["new"].GetString());
  // A missing file also exits 1, so only the error stream tells a failed read from a difference.
  r = RunKorutil({"diff", a, "tools-missing.bin"});
  EXPECT_EQ(1, r.exitCode);
  EXPECT_NE(std::string::npos, r.err.find("tools-missing.bin: cannot open it")) << r.err;
}

// The JSON list of diff holds texts that need escapes in both JSON and the printable form:
// quotes, backslashes, control bytes and cp1252 bytes above 0x7F.
TEST_F(ToolsReview, DiffJsonEscapesTexts) {
  DeviceTable before, after;
  MakePumpCatalog(before);
  MakePumpCatalog(after);
  before.GetDevice(0)->SetInfoText(const_cast<char*>("say \"hi\" at C:\\dir"));
  // Tab, 0x01, newline, 0x7F and 0x81 (unmapped in cp1252) become \xNN in the printable form; 0xE9
  // and 0x80 map to é and €. JSON then escapes each backslash again, so \x09 appears as \\x09 in
  // the JSON text.
  after.GetDevice(0)->SetInfoText(const_cast<char*>("tab\there\x01\n \xE9\x80\x7F\x81"));
  // The quotes and backslash in the name reach the path; the backslash is doubled by the printable
  // form and again by JSON, giving four in the JSON text.
  DeviceDescription tank(const_cast<char*>("Tank \"T\\1\""));
  after.AddDevice(&tank);
  const std::string a = File("a.bin"), b = File("b.bin");
  ASSERT_TRUE(StoreCatalog(a, before, false, false));
  ASSERT_TRUE(StoreCatalog(b, after, false, false));
  const ToolResult r = RunKorutil({"diff", "--json", a, b});
  EXPECT_EQ(1, r.exitCode) << r.err;
  EXPECT_EQ(
      "[\n"
      "  {\n"
      "    \"path\": \"Pump[Plant1:P-101]\",\n"
      "    \"change\": \"info\",\n"
      "    \"old\": \"say \\\"hi\\\" at C:\\\\\\\\dir\",\n"
      "    \"new\": \"tab\\\\x09here\\\\x01\\\\x0A \xC3\xA9\xE2\x82\xAC\\\\x7F\\\\x81\"\n"
      "  },\n"
      "  {\n"
      "    \"path\": \"Tank \\\"T\\\\\\\\1\\\"\",\n"
      "    \"change\": \"device added\",\n"
      "    \"old\": \"\",\n"
      "    \"new\": \"position 2\"\n"
      "  }\n"
      "]\n",
      r.out);
  // No changes: an empty list.
  EXPECT_EQ("[]\n", RunKorutil({"diff", "--json", a, a}).out);
}

// check reports the stored form and device count on success; each broken case must give one error
// line naming the byte offset where reading stopped.
TEST_F(ToolsReview, CheckNamesTheOffsetWhereTheImageGoesWrong) {
  const std::string good = Pump(true);
  ToolResult r = RunKorutil({"check", good});
  EXPECT_EQ(0, r.exitCode) << r.err;
  EXPECT_EQ(good + ": a whole device catalogue (swapped byte order, plain, 2 devices)\n", r.out);

  // Native plain bytes: a 4-byte reserved word and 4-byte device count, then each device; the runs
  // below therefore pass --native --plain.
  const std::string bytes = ReadWholeFile(Pump());
  DeviceTable first;
  MakePumpCatalog(first);
  // The size of device 0 locates where device 1 starts: offset 8 + firstDevice.
  const size_t firstDevice = first.GetDevice(0)->GetSize();
  struct Case {
    std::string bytes;
    // The text each case's error must contain after "is not a device catalogue: ".
    std::string says;
  } cases[] = {
      {bytes.substr(0, 5), "byte 5: the image ends inside the table's 8-byte head"},
      {bytes.substr(0, bytes.size() - 1),
       "byte " + std::to_string(8 + firstDevice) + ": device 1 of 2 is malformed or truncated"},
      {bytes.substr(0, 8 + firstDevice),
       "byte " + std::to_string(8 + firstDevice) + ": device 1 of 2 is missing (the file ends)"},
      {bytes + "xy", "byte " + std::to_string(bytes.size()) +
                         ": the catalogue ends here, 2 bytes before the end of the file"},
      {bytes.substr(0, 4) + std::string("\xFF\xFF\xFF\x7F", 4) + bytes.substr(8),
       "byte " + std::to_string(bytes.size()) + ": device 2 of 2147483647 is missing"},
  };
  const std::string bad = File("bad.bin");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    WriteWholeFile(bad, c.bytes);
    r = RunKorutil({"check", "--native", "--plain", bad});
    EXPECT_EQ(1, r.exitCode);
    EXPECT_EQ("", r.out);
    // Each failure must fit on one line.
    EXPECT_TRUE(IsOneLine(r.err)) << r.err;
    EXPECT_NE(std::string::npos, r.err.find(bad + " is not a device catalogue: " + c.says))
        << r.err;
  }
}

// Three devices: the two pumps plus the nested valve. Six parameters: Speed, Mode, Level, Valves,
// Open and P-201's Speed. Types are listed in alphabetical order with counts.
TEST_F(ToolsReview, InfoCountsWhatTheCatalogueHolds) {
  const std::string pump = Pump(false, true);
  const ToolResult r = RunKorutil({"info", pump});
  ASSERT_EQ(0, r.exitCode) << r.err;
  EXPECT_EQ("file: " + pump + "\nsize: " + std::to_string(ReadWholeFile(pump).size()) +
                " bytes\n"
                "form: native byte order, encoded (--native --encoded)\n"
                "devices: 3 (2 at the top)\n"
                "parameters: 6\n"
                "nesting depth: 2\n"
                "types: BOOL 1, DEVICETABLE 1, DINT 1, ENUM 1, SINT 1, SUBRANGE 1\n",
            r.out);
}

// The comment holds a comma, quotes and a tab, testing each format's quoting rules.
TEST_F(ToolsReview, ExportWritesOneRowPerParameter) {
  DeviceTable table;
  MakePumpCatalog(table);
  table.GetDevice(0)->GetParameter(0)->SetComment(const_cast<char*>("rpm, \"max\"\tfast"));
  const std::string pump = File("pump.bin");
  ASSERT_TRUE(StoreCatalog(pump, table, false, false));
  ToolResult r = RunKorutil({"export", pump, "--csv"});
  ASSERT_EQ(0, r.exitCode) << r.err;
  const std::string guid = "{1A2B3C4D-5E6F-7081-92A3-B4C5D6E7F809}";
  // CSV wraps the comment in quotes, doubles the inner quotes and leaves the tab raw. Devices
  // without a GUID leave that column empty, and the Valves table shows 0 as its value.
  EXPECT_EQ(
      "path,device,project,instance,guid,id,parameter,type,value,comment\n"
      "Pump[Plant1:P-101]/Speed,Pump,Plant1,P-101," +
          guid +
          ",1,Speed,SUBRANGE,1500,\"rpm, \"\"max\"\"\tfast\"\n"
          "Pump[Plant1:P-101]/Mode,Pump,Plant1,P-101," +
          guid +
          ",2,Mode,ENUM,Off,\n"
          "Pump[Plant1:P-101]/Level,Pump,Plant1,P-101," +
          guid +
          ",3,Level,SINT,10,comment\n"
          "Pump[Plant1:P-101]/Valves,Pump,Plant1,P-101," +
          guid +
          ",4,Valves,DEVICETABLE,0,\n"
          "Pump[Plant1:P-101]/Valves/Valve[Plant1:V-7]/Open,Valve,Plant1,V-7,,1,Open,BOOL,"
          "True,comment\n"
          "Pump[Plant2:P-201]/Speed,Pump,Plant2,P-201,,1,Speed,DINT,99,comment\n",
      r.out);
  const std::string tsv = File("pump.tsv");
  r = RunKorutil({"export", pump, "--tsv", "-o", tsv});
  ASSERT_EQ(0, r.exitCode) << r.err;
  const std::string rows = ReadWholeFile(tsv);
  // TSV needs no quoting, so quotes stay as they are and the tab is written as \t so it cannot
  // split the field.
  EXPECT_NE(std::string::npos, rows.find("\t1\tSpeed\tSUBRANGE\t1500\trpm, \"max\"\\tfast\n"))
      << rows;
}

// "-" reads standard input and writes standard output, for every form.
TEST_F(ToolsReview, StandardInputAndOutput) {
  const std::string pump = Pump(true, true);
  // The second argument of RunKorutil is fed to standard input, and "-" names it.
  ToolResult r = RunKorutil({"show", "-"}, pump);
  ASSERT_EQ(0, r.exitCode) << r.err;
  EXPECT_EQ(RunKorutil({"show", pump}).out, r.out);
  EXPECT_EQ("1500\n", RunKorutil({"get", "-", "Pump[P-101]/Speed"}, pump).out);

  // build to standard output keeps the form asked for; set through a pipe.
  const std::string json = File("pump.json"), built = File("built.bin"), piped = File("piped.bin");
  WriteWholeFile(json, RunKorutil({"show", "--json", pump}).out);
  // -o - writes the stored bytes themselves, equal to Pump(true, true)'s file, so those flags
  // describe that file's form.
  r = RunKorutil({"build", json, "-o", "-", "--swap", "--encoded"});
  ASSERT_EQ(0, r.exitCode) << r.err;
  EXPECT_TRUE(r.out == ReadWholeFile(pump)) << "build -o - gives the file's bytes";
  // build can also read its JSON from standard input when the source is "-".
  r = RunKorutil({"build", "-", "-o", built}, json);
  ASSERT_EQ(0, r.exitCode) << r.err;
  EXPECT_EQ("", RunKorutil({"diff", built, pump}).out);

  // With the catalogue on standard output, the stored value goes to the error stream.
  r = RunKorutil({"set", "-", "Pump[P-101]/Speed=7"}, pump);
  ASSERT_EQ(0, r.exitCode) << r.err;
  EXPECT_EQ("7\n", r.err);  // the value as stored; the catalogue is on standard output
  WriteWholeFile(piped, r.out);
  r = RunKorutil({"info", piped});
  // The piped catalogue keeps the swapped, encoded form of its input.
  EXPECT_NE(std::string::npos, r.out.find("form: swapped byte order, encoded")) << r.out;
  EXPECT_EQ("7\n", RunKorutil({"get", piped, "Pump[P-101]/Speed"}).out);
}

// A write to standard output that fails (a full disk) exits 1 and says so.
TEST_F(ToolsReview, FailedWritesToStandardOutputExitOne) {
#ifdef _WIN32
  GTEST_SKIP() << "needs /dev/full, a device whose writes fail as on a full disk; Windows has "
                  "none (NUL accepts every write)";
#else
  const std::string pump = Pump();
  const std::string err = File("err.txt");
  // build takes its JSON through a shell redirect; the other three commands read the pump file.
  for (const char* command : {"show --json", "show", "export", "build - -o -"}) {
    SCOPED_TRACE(command);
    const std::string input =
        std::string(command).rfind("build", 0) == 0 ? " < " + File("in.json") : " " + pump;
    // For the redirect, input is " < name", so input[1] is '<' and substr(3) is the file name.
    if (input[1] == '<') WriteWholeFile(input.substr(3), RunKorutil({"show", "--json", pump}).out);
    // The shell sends standard output to /dev/full so every write fails with ENOSPC; the tool path
    // is single-quoted in case it contains spaces.
    const int status = std::system(
        (std::string("'") + KORUTIL_TOOL_PATH + "' " + command + input + " > /dev/full 2> " + err)
            .c_str());
    // On POSIX, std::system returns a wait status whose exit code sits in bits 8 to 15.
    EXPECT_EQ(1, (status >> 8) & 0xFF);
    EXPECT_NE(std::string::npos, ReadWholeFile(err).find("korutil: standard output: cannot write"))
        << ReadWholeFile(err);
    EXPECT_NE(std::string::npos, ReadWholeFile(err).find("(No space left on device)"))
        << ReadWholeFile(err);
  }
#endif
}

// A text set from the command line, from JSON, and shown by get, show and show --json is
// the same text in each code page; the stored bytes are the code page's.
TEST_F(ToolsReview, CodePagesRoundTrip) {
  // cp1252 stores € as 0x80; latin1 has no €, so its case uses ¿ (0xBF); utf8 stores the UTF-8
  // bytes unchanged.
  struct Case {
    const char* page;
    const char* utf8;
    std::string stored;
  } cases[] = {
      {"cp1252", "caf\xC3\xA9 \xE2\x82\xAC", "caf\xE9 \x80"},
      {"latin1", "caf\xC3\xA9 \xC2\xBF", "caf\xE9 \xBF"},
      {"utf8", "caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    DeviceTable table;
    DeviceDescription device(const_cast<char*>("D"));
    AddSimple(device, 1, "Tag", PT_STRING, "x");
    table.AddDevice(&device);
    const std::string file = File("tag.bin"), json = File("tag.json"), rebuilt = File("re.bin");
    ASSERT_TRUE(StoreCatalog(file, table, false, false));
    // set prints the value as stored, converted back to UTF-8, so the output equals the input.
    ToolResult r = RunKorutil({"set", "--codepage", c.page, file, std::string("D/Tag=") + c.utf8});
    ASSERT_EQ(0, r.exitCode) << r.err;
    EXPECT_EQ(c.utf8 + std::string("\n"), r.out);
    EXPECT_EQ(c.utf8 + std::string("\n"),
              RunKorutil({"get", "--codepage", c.page, file, "D/Tag"}).out);
    const std::string shown = RunKorutil({"show", "--codepage", c.page, file}).out;
    EXPECT_NE(std::string::npos, shown.find(std::string("value: ") + c.utf8 + "\n")) << shown;
    r = RunKorutil({"show", "--json", "--codepage", c.page, file});
    ASSERT_EQ(0, r.exitCode) << r.err;
    const rapidjson::Document parsed = Json(r.out);
    ASSERT_TRUE(parsed.IsObject());
    EXPECT_STREQ(c.utf8, parsed["devices"][0]["parameters"][0]["value"].GetString());
    WriteWholeFile(json, r.out);
    ASSERT_EQ(0, RunKorutil({"build", "--codepage", c.page, json, "-o", rebuilt}).exitCode);
    // Rebuilding from the JSON that show printed must give the same bytes.
    EXPECT_TRUE(ReadWholeFile(file) == ReadWholeFile(rebuilt));
    DeviceTable loaded;
    CatalogForm form;
    std::string error;
    ASSERT_TRUE(ReadCatalog(file, FormChoice(), loaded, &form, &error)) << error;
    // Reads the file directly to check the stored bytes are the code page's, not UTF-8.
    EXPECT_EQ(c.stored, loaded.GetDevice(0)->GetParameter(0)->GetParameter()->GetStringValue());
  }
  // A character the code page has no byte for is refused, naming it.
  const std::string file = File("tag.bin");
  DeviceTable table;
  DeviceDescription device(const_cast<char*>("D"));
  AddSimple(device, 1, "Tag", PT_STRING, "x");
  table.AddDevice(&device);
  ASSERT_TRUE(StoreCatalog(file, table, false, false));
  // U+2126 (E2 84 A6) is set with no --codepage, and the code page in effect has no byte for it,
  // so set fails and names the code point.
  const ToolResult r = RunKorutil({"set", file, "D/Tag=\xE2\x84\xA6"});
  EXPECT_EQ(1, r.exitCode);
  EXPECT_NE(std::string::npos, r.err.find("U+2126")) << r.err;
  // A utf8 catalogue holding bytes that are not UTF-8 shows them escaped, and refuses JSON.
  DeviceTable odd;
  // A lone 0xE9 after 'D' is not valid UTF-8; it is byte 1, counting from 0, as the JSON error
  // says.
  DeviceDescription oddDevice(const_cast<char*>("D\xE9"));
  odd.AddDevice(&oddDevice);
  ASSERT_TRUE(StoreCatalog(file, odd, false, false));
  EXPECT_NE(std::string::npos,
            RunKorutil({"show", "--codepage", "utf8", file}).out.find("name: D\\xE9\n"));
  const ToolResult json = RunKorutil({"show", "--json", "--codepage", "utf8", file});
  EXPECT_EQ(1, json.exitCode);
  EXPECT_NE(std::string::npos, json.err.find("devices[0].name: its byte 1 is not UTF-8"))
      << json.err;
}

// A non-ASCII file name and value given on the command line reach the file system and the
// catalogue as their UTF-8 bytes (on Windows too, where the ANSI code page would mangle them).
TEST_F(ToolsReview, NonAsciiFileNameAndValueArriveAsUtf8) {
  DeviceTable table;
  DeviceDescription device(const_cast<char*>("D"));
  AddSimple(device, 1, "Tag", PT_STRING, "x");
  table.AddDevice(&device);
  const std::string plain = File("plain.bin"), json = File("plain.json");
  ASSERT_TRUE(StoreCatalog(plain, table, false, false));
  WriteWholeFile(json, RunKorutil({"show", "--json", plain}).out);

  // A name with ü, Ω and €; Ω has no cp1252 byte, so any ANSI conversion would change the name.
  const std::string name = File("K\xC3\xBChler-\xCE\xA9-\xE2\x82\xAC.bin");
  ToolResult r = RunKorutil({"build", json, "-o", name});
  ASSERT_EQ(0, r.exitCode) << r.err;
  // The folder listing must hold the exact UTF-8 bytes given.
  bool listed = false;  // the folder holds the name as UTF-8, not as ANSI bytes
  for (const auto& entry : std::filesystem::directory_iterator("."))
    listed = listed || entry.path().filename().u8string() == name;
  EXPECT_TRUE(listed) << "no file named " << name;

  // S, ü, ß, space, €: stored in cp1252 as S FC DF 20 80.
  const std::string value = "S\xC3\xBC\xC3\x9F \xE2\x82\xAC";  // cp1252: 5 bytes
  r = RunKorutil({"set", name, "D/Tag=" + value});
  ASSERT_EQ(0, r.exitCode) << r.err;
  EXPECT_EQ(value + "\n", RunKorutil({"get", name, "D/Tag"}).out);
  DeviceTable loaded;
  CatalogForm form;
  std::string error;
  ASSERT_TRUE(ReadCatalog(name, FormChoice(), loaded, &form, &error)) << error;
  // The bytes read back are cp1252, while get above printed them as UTF-8.
  EXPECT_EQ("S\xFC\xDF \x80",
            std::string(loaded.GetDevice(0)->GetParameter(0)->GetParameter()->GetStringValue()));

  // A name that is not there is named in the failure as given.
  const std::string missing = "tools-\xC3\xB8-missing.bin";
  // The missing name must appear in the error with the same bytes it was given.
  r = RunKorutil({"get", missing, "D/Tag"});
  EXPECT_NE(0, r.exitCode);
  EXPECT_NE(std::string::npos, r.err.find(missing + ": cannot open it for reading")) << r.err;
}

// Two forms that read as different catalogues are refused by name until one is given.
TEST(ToolsForms, AmbiguousFormsAreNamed) {
  // A table with no devices whose reserved word reads 16#01000000 or 1.
  const std::string bytes("\0\0\0\x01\0\0\0\0", 8);
  DeviceTable table;
  CatalogForm form;
  std::string error;
  // Without a form, bytes whose reserved word reads as 16#01000000 natively or as 1 swapped give
  // two different tables, so the load is refused.
  EXPECT_FALSE(LoadCatalog(bytes, "x.bin", FormChoice(), table, &form, &error));
  EXPECT_NE(std::string::npos,
            error.find("x.bin reads as a different catalogue in more than one stored form: "
                       "native byte order, plain (--native --plain) and swapped byte order, "
                       "plain (--swap --plain); give the form"))
      << error;
  // Giving the byte order settles the ambiguity; encoding stays unset and is reported as plain.
  FormChoice swapped;
  swapped.swap = 1;
  ASSERT_TRUE(LoadCatalog(bytes, "x.bin", swapped, table, &form, &error)) << error;
  EXPECT_TRUE(form.swap);
  EXPECT_FALSE(form.encoded);
  // An empty table reads the same in either byte order: no ambiguity, native taken.
  ASSERT_TRUE(LoadCatalog(std::string(8, '\0'), "y.bin", FormChoice(), table, &form, &error))
      << error;
  // Eight zero bytes read the same in either order, so the native form is chosen without asking.
  EXPECT_FALSE(form.swap);
}

}  // namespace

// ReadmeExampleTest.cpp - the README's C++ example is the compiled demo/ReadmeExample.cpp,
// it runs, and korutil shows the catalogue it stores.
#include "tests/tools/ToolRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <vector>

TEST(ToolsReadme, ExampleIsTheCompiledFile) {
  const std::string readme = ReadWholeFile(KORUTIL_SOURCE_DIR "/README.md");
  const std::string example = ReadWholeFile(KORUTIL_SOURCE_DIR "/demo/ReadmeExample.cpp");
  ASSERT_FALSE(example.empty());
  std::string plain;  // a checkout on Windows may have CR LF lines
  for (char c : readme)
    if (c != '\r') plain += c;
  EXPECT_NE(std::string::npos, plain.find("```cpp\n" + example + "```\n"))
      << "README.md does not show demo/ReadmeExample.cpp as it is";
}

TEST(ToolsReadme, ExampleRunsAndKorutilShowsItsFile) {
  std::remove("catalogue.bin");
  ToolResult r = RunProgram(KORUTIL_README_EXAMPLE_PATH, {});
  ASSERT_EQ(0, r.exitCode) << r.err;
  EXPECT_EQ("Speed (0..3000) = 1500\nMode ENUM = Auto\n", r.out);
  r = RunKorutil({"get", "catalogue.bin", "pump", "mode"});
  EXPECT_EQ("Auto\n", r.out) << r.err;
  r = RunKorutil({"set", "catalogue.bin", "pump", "speed", "2500"});
  EXPECT_EQ("2500\n", r.out) << r.err;
  r = RunKorutil({"show", "catalogue.bin"});
  EXPECT_NE(std::string::npos, r.out.find("  parameter 1: Speed\n    comment: rpm\n"
                                          "    type: (0..3000)\n    value: 2500\n"))
      << r.out;
  std::remove("catalogue.bin");
}

// The README's korutil examples ("$ " lines after the demo and in the korutil section), run
// in order in one shell as a newcomer pastes them after the demo, print what the README shows.
TEST(ToolsReadme, KorutilExamplesPrintWhatTheReadmeShows) {
#ifdef _WIN32
  GTEST_SKIP() << "the README's korutil examples are POSIX shell lines (single quotes, pipes, "
                  "./ paths) run by bash, which a Windows test run does not have";
#else
  namespace fs = std::filesystem;
  std::istringstream readme(ReadWholeFile(KORUTIL_SOURCE_DIR "/README.md"));
  std::vector<std::string> commands, shown;
  std::string line;
  bool inside = false;
  while (std::getline(readme, line)) {
    if (line.rfind("## ", 0) == 0)
      inside = line == "## After the demo" || line == "## The korutil command";
    if (!inside) continue;
    if (line.rfind("    $ ", 0) == 0) {
      commands.push_back(line.substr(6));
      shown.emplace_back();
    } else if (!commands.empty() && line.rfind("    ", 0) == 0 && !shown.empty() &&
               (shown.back().empty() || shown.back().back() == '\n') && !line.empty()) {
      shown.back() += line.substr(4) + "\n";
    } else if (!commands.empty()) {
      commands.push_back("");  // a paragraph ends the output of the command before it
      shown.emplace_back();
    }
  }
  ASSERT_GT(commands.size(), 20u);

  // A scratch copy of the source tree's top: the built program and the demo's catalogue.
  const fs::path top = fs::absolute("tools-readme-run");
  fs::remove_all(top);
  fs::create_directories(top / "build" / "native");
  fs::create_directory_symlink(fs::path(KORUTIL_TOOL_PATH).parent_path(),
                               top / "build" / "native" / "tools");
  const std::string catalogue = (top / "build" / "native" / "demo-catalogue.bin").string();
  ASSERT_EQ(0, RunProgram(KORUTIL_DEMO_PATH, {catalogue}).exitCode);

  std::string script = "cd '" + top.string() + "'\n";
  for (size_t i = 0; i < commands.size(); ++i)
    if (!commands[i].empty())
      script += "echo '@@@" + std::to_string(i) + "'\n{ " + commands[i] + " ; } 2>&1\n";
  WriteWholeFile("tools-readme-run.sh", script);
  const ToolResult r = RunProgram("bash", {"tools-readme-run.sh"});
  std::map<size_t, std::string> printed;
  std::istringstream out(r.out);
  size_t current = 0;
  bool any = false;
  while (std::getline(out, line)) {
    if (line.rfind("@@@", 0) == 0) {
      current = std::stoul(line.substr(3));
      printed[current];
      any = true;
    } else if (any) {
      printed[current] += line + "\n";
    }
  }
  for (size_t i = 0; i < commands.size(); ++i) {
    if (commands[i].empty()) continue;
    SCOPED_TRACE(commands[i]);
    EXPECT_EQ(shown[i], printed[i]);
  }
  fs::remove_all(top);
  std::remove("tools-readme-run.sh");
#endif
}

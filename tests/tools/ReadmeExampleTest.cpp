// ReadmeExampleTest.cpp - the README's C++ example is the compiled demo/ReadmeExample.cpp,
// it runs, and korutil shows the catalogue it stores.
#include "tests/tools/ToolRunner.h"

#include <gtest/gtest.h>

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

// ShellFilesTest.cpp - the shell completions and the manual page know every command, and
// the bash completion offers a catalogue's parameter paths.
#include "tests/tools/CatalogFixtures.h"
#include "tests/tools/ToolRunner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The commands that "korutil --help" lists.
std::vector<std::string> Commands() {
  // Runs "korutil --help" and keeps the first word of each indented line below the "Subcommands:"
  // heading. The list ends at the first empty or unindented line, so a blank line inside the list
  // would cut it short.
  const ToolResult help = RunKorutil({"--help"});
  std::vector<std::string> commands;
  std::istringstream lines(help.out.substr(help.out.find("Subcommands:")));
  std::string line;
  // Skips the "Subcommands:" heading line itself, which is the first line of the substring.
  std::getline(lines, line);
  while (std::getline(lines, line) && !line.empty() && line[0] == ' ') {
    std::istringstream words(line);
    std::string word;
    words >> word;
    commands.push_back(word);
  }
  return commands;
}

TEST(ToolsShellFiles, CompletionsAndManualKnowEveryCommand) {
  const std::vector<std::string> commands = Commands();
  // The help lists ten commands; adding or removing one changes this count and must also reach
  // both completion scripts and the manual page.
  ASSERT_EQ(10u, commands.size());
  const std::string bash = ReadWholeFile(KORUTIL_SOURCE_DIR "/tools/completions/korutil.bash");
  const std::string zsh = ReadWholeFile(KORUTIL_SOURCE_DIR "/tools/completions/_korutil");
  const std::string man = ReadWholeFile(KORUTIL_MAN_PAGE);
  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    // A loose check: the bash script only has to contain the command after a space, as in a word
    // list.
    EXPECT_NE(std::string::npos, bash.find(" " + command)) << "bash completion";
    // The zsh script must describe each command in the 'name:description' form.
    EXPECT_NE(std::string::npos, zsh.find("'" + command + ":")) << "zsh completion";
    // ReadWholeFile gives an empty string for a file that cannot be opened, so a build without the
    // manual page skips only the manual checks.
    if (!man.empty()) {
      EXPECT_NE(std::string::npos, man.find(".SS " + command + "\n"));
    }
  }
#ifndef _WIN32
  if (man.empty()) GTEST_SKIP() << "no manual page here (help2man missing)";
  // The manual page writes the example's hyphen as \- because that is how roff writes a literal
  // hyphen.
  EXPECT_NE(std::string::npos, man.find("korutil get catalogue.bin 'Pump[P\\-101]/Speed'"));
#endif
}

TEST(ToolsShellFiles, ScriptsParseAndBashCompletesPaths) {
#ifdef _WIN32
  GTEST_SKIP() << "the completion scripts are for bash and zsh, which a Windows test run "
                  "does not have (the scripts are checked by the Linux run)";
#else
  // The -n option only parses the script and runs none of it, so a syntax error fails here without
  // needing a catalogue.
  EXPECT_EQ(0, std::system("bash -n '" KORUTIL_SOURCE_DIR "/tools/completions/korutil.bash'"));
  // zsh is optional on the test machine; without it, only the bash script is checked.
  if (std::system("command -v zsh > /dev/null") == 0) {
    EXPECT_EQ(0, std::system("zsh -n '" KORUTIL_SOURCE_DIR "/tools/completions/_korutil'"));
  }

  const std::string file = "tools-completion.bin", script = "tools-completion.sh";
  DeviceTable table;
  MakePumpCatalog(table);
  ASSERT_TRUE(StoreCatalog(file, table, false, false));
  // The script sets COMP_WORDS and COMP_CWORD as bash would for a word being completed, calls
  // _korutil and prints each COMPREPLY entry on its own line. complete is made a no-op function
  // for everything that runs after the source. Three cases run in turn: a parameter path after
  // get, a device prefix after set, and an option after show.
  WriteWholeFile(script, "source '" KORUTIL_SOURCE_DIR
                         "/tools/completions/korutil.bash'\n"
                         "complete() { :; }\n"
                         "COMP_WORDS=('" KORUTIL_TOOL_PATH "' get " +
                             file +
                             " 'Pump[Plant1:P-101]/S')\n"
                             "COMP_CWORD=3\n_korutil\nprintf '%s\\n' \"${COMPREPLY[@]}\"\n"
                             "COMP_WORDS=('" KORUTIL_TOOL_PATH "' set " +
                             file +
                             " Pump[Plant2)\n"
                             "COMP_CWORD=3\n_korutil\nprintf '%s\\n' \"${COMPREPLY[@]}\"\n"
                             "COMP_WORDS=('" KORUTIL_TOOL_PATH
                             "' show --code)\n"
                             "COMP_CWORD=2\n_korutil\nprintf '%s\\n' \"${COMPREPLY[@]}\"\n");
  const ToolResult r = RunProgram("bash", {script});
  // The expected output, traced case by case. "…/S" completes to the Speed path. After set, a path
  // gets a trailing "=" so that the value can follow. "--code" completes to "--codepage".
  EXPECT_EQ("Pump[Plant1:P-101]/Speed\nPump[Plant2:P-201]/Speed=\n--codepage\n", r.out) << r.err;
  std::remove(file.c_str());
  std::remove(script.c_str());
#endif
}

}  // namespace

// KorutilMain.cpp - the korutil command line: subcommands, options and help.
#include "tools/Korutil.h"

#include <korutil/KorFrame.h>

#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <string>

namespace {

std::string VersionText() {
  const unsigned int v = KorUtilVersion();
  return "korutil 1.0.0 (KorUtil library " + std::to_string(v >> 24) + "." +
         std::to_string((v >> 16) & 0xFF) + "." + std::to_string((v >> 8) & 0xFF) + "." +
         std::to_string(v & 0xFF) + ")";
}

void AddFormOptions(CLI::App* command, CatalogForm& form) {
  command->add_flag("--swap", form.swap,
                    "the file holds its multi-byte fields in the other byte order");
  command->add_flag("--encoded", form.encoded,
                    "the file's bytes are scrambled (serialization devices with encoding on)");
}

void AddParameterPath(CLI::App* command, ParameterPath& path) {
  command->add_option("FILE", path.file, "the catalogue file")->required();
  command->add_option("DEVICE", path.device, "the device's name (letter case is ignored)")
      ->required();
  command
      ->add_option("PARAM", path.parameter,
                   "the parameter's name (letter case is ignored), or its id when no "
                   "parameter has that name")
      ->required();
  command->add_option("--project", path.project, "only a device of this project name");
  command->add_option("--instance", path.instance, "only a device of this instance name");
  AddFormOptions(command, path.form);
}

int Run(int argc, char** argv) {
  CLI::App app{
      "Looks into and changes the device catalogues that KorUtil stores, checks "
      "whether a host answers, and reads GUID texts.",
      "korutil"};
  app.set_version_flag("--version", VersionText());
  app.require_subcommand(1);
  app.footer(
      "Exit code 0 on success, 1 when the input is bad (missing or malformed file,\n"
      "unknown device or parameter, host not answering), 2 for a wrong command line.\n"
      "Run \"korutil COMMAND --help\" for the options of one command.\n");

  ShowOptions show;
  CLI::App* showCommand = app.add_subcommand(
      "show", "Prints a stored device catalogue as an indented tree, or as JSON.");
  showCommand->add_option("FILE", show.file, "the catalogue file")->required();
  showCommand->add_flag("--json", show.json,
                        "print the JSON form that \"korutil build\" reads back");
  AddFormOptions(showCommand, show.form);

  BuildOptions build;
  CLI::App* buildCommand = app.add_subcommand(
      "build", "Writes a catalogue file from the JSON form that \"show --json\" prints.");
  buildCommand->add_option("JSON", build.json, "the JSON file, or - for standard input")
      ->required();
  buildCommand->add_option("-o,--output", build.output, "the catalogue file to write")->required();
  AddFormOptions(buildCommand, build.form);

  ParameterPath get;
  CLI::App* getCommand =
      app.add_subcommand("get", "Prints the value text of one parameter of a device.");
  AddParameterPath(getCommand, get);

  SetOptions set;
  CLI::App* setCommand = app.add_subcommand(
      "set",
      "Sets one parameter from text as the library does (parsed, limited to the type's "
      "range), prints the value as stored and rewrites the file safely.");
  AddParameterPath(setCommand, set.path);
  setCommand
      ->add_option("VALUE", set.value,
                   "the new value text, e.g. 42, 16#FF, 2.5, 1500ms, an enumeration "
                   "entry's text (put -- before a value that begins with -)")
      ->required();

  std::string host;
  CLI::App* pingCommand = app.add_subcommand(
      "ping",
      "Checks whether a host answers ICMP echo requests and prints the round trip, "
      "like ping -c N.");
  pingCommand->add_option("HOST", host, "a host name or an IPv4 address")->required();
  int pingCount = 1;
  pingCommand
      ->add_option("-c,--count", pingCount,
                   "the number of checks, a second apart (default 1); with more than one, "
                   "a summary line follows")
      ->check(CLI::Range(1, 1000));

  std::string guid;
  CLI::App* guidCommand =
      app.add_subcommand("guid",
                         "Reads a GUID text ({8-4-4-4-12} hexadecimal digits, braces optional) and "
                         "prints its fields, or why it was refused.");
  guidCommand->add_option("TEXT", guid, "the GUID text")->required();

  // CLI11 would only say that a subcommand is required; name the unknown word instead.
  bool known = argc < 2 || argv[1][0] == '-';
  for (const CLI::App* command :
       {showCommand, buildCommand, getCommand, setCommand, pingCommand, guidCommand})
    known = known || command->get_name() == argv[1];
  if (!known) {
    std::fprintf(stderr,
                 "korutil: unknown command \"%s\" (show, build, get, set, ping, guid; see "
                 "\"korutil --help\")\n",
                 argv[1]);
    return KORUTIL_EXIT_USAGE;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() == 0) return app.exit(error);  // --help, --version
    std::string where = "korutil";
    for (const CLI::App* command : app.get_subcommands()) where += " " + command->get_name();
    std::fprintf(stderr, "%s: %s (see \"%s --help\")\n", where.c_str(), error.what(),
                 where.c_str());
    return KORUTIL_EXIT_USAGE;
  }

  if (showCommand->parsed()) return RunShow(show);
  if (buildCommand->parsed()) return RunBuild(build);
  if (getCommand->parsed()) {
    get.hasProject = getCommand->count("--project") > 0;
    get.hasInstance = getCommand->count("--instance") > 0;
    return RunGet(get);
  }
  if (setCommand->parsed()) {
    set.path.hasProject = setCommand->count("--project") > 0;
    set.path.hasInstance = setCommand->count("--instance") > 0;
    return RunSet(set);
  }
  if (pingCommand->parsed()) return RunPing(host, pingCount);
  if (guidCommand->parsed()) return RunGuid(guid);
  return KORUTIL_EXIT_USAGE;
}

}  // namespace

int main(int argc, char** argv) {
  // CLI11 reports command-line errors by exception; they are all caught in Run. This is
  // the last guard, for allocation failure and the like.
  try {
    return Run(argc, argv);
  } catch (const std::exception& error) {
    return ReportFailure(std::string("internal error: ") + error.what());
  }
}

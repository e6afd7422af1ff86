// KorutilMain.cpp - the korutil command line: subcommands, options and help.
#include "tools/Korutil.h"

#include <korutil/KorFrame.h>

#include "platform/PlatformConsole.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

// The library's version word holds one part per byte, highest first: 0x01020300 reads as 1.2.3.0.
std::string VersionText() {
  const unsigned int v = KorUtilVersion();
  return "korutil 1.0.0 (KorUtil library " + std::to_string(v >> 24) + "." +
         std::to_string((v >> 16) & 0xFF) + "." + std::to_string((v >> 8) & 0xFF) + "." +
         std::to_string(v & 0xFF) + ")";
}

// The stored form and code page options, read back after parsing.
struct FormFlags {
  // Bound to CLI11 flags; a bool alone cannot tell an absent flag from one given as false, so
  // `command` is kept for ReadFormFlags to ask count() whether each flag appeared.
  bool swap = false, native = false, encoded = false, plain = false;
  std::string codepage = "cp1252";
  CLI::App* command = nullptr;
};

// Binds into `flags` by reference, so the FormFlags must stay where they are until ReadFormFlags
// has run after parsing.
void AddFormOptions(CLI::App* command, FormFlags& flags) {
  flags.command = command;
  command->add_flag("--swap", flags.swap,
                    "the file holds its multi-byte fields in the other byte order "
                    "(default: detected)");
  command->add_flag("--native", flags.native, "the file holds this machine's byte order");
  command->add_flag("--encoded", flags.encoded,
                    "the file's bytes are scrambled (serialization devices with encoding on)");
  command->add_flag("--plain", flags.plain, "the file's bytes are not scrambled");
  command->add_option("--codepage", flags.codepage,
                      "the code page of the catalogue's texts: cp1252 (default), latin1, or "
                      "utf8 (the bytes as they are)");
}

// False after reporting a contradiction or an unknown code page.
bool ReadFormFlags(const FormFlags& flags, CatalogOptions* options, std::string* error) {
  CLI::App* c = flags.command;
  // The two pairs of flags become tri-states for FormChoice: -1 leaves the stored form to
  // detection, 1 forces swapping or scrambling, 0 rules it out.
  const bool swapGiven = c->count("--swap") > 0, nativeGiven = c->count("--native") > 0;
  const bool encodedGiven = c->count("--encoded") > 0, plainGiven = c->count("--plain") > 0;
  // "--swap=false" reads as --native, "--encoded=false" as --plain.
  int swap = -1, encoded = -1;
  if (swapGiven) swap = flags.swap ? 1 : 0;
  if (nativeGiven) {
    // --native counts as the opposite of --swap: --swap --native gives 1 against 0 and is refused,
    // while --swap --native=false gives 1 and 1 and agrees.
    const int native = flags.native ? 0 : 1;
    if (swap >= 0 && swap != native) {
      *error = "--swap and --native contradict each other";
      return false;
    }
    swap = native;
  }
  if (encodedGiven) encoded = flags.encoded ? 1 : 0;
  if (plainGiven) {
    // --plain is read against --encoded in the same way.
    const int plain = flags.plain ? 0 : 1;
    if (encoded >= 0 && encoded != plain) {
      *error = "--encoded and --plain contradict each other";
      return false;
    }
    encoded = plain;
  }
  options->form.swap = swap;
  options->form.encoded = encoded;
  // The form is stored before the code page is checked, so on an unknown name `options` is partly
  // filled; the caller then returns a usage error and does not use it.
  if (!CodePageFromName(flags.codepage, &options->page)) {
    *error = "--codepage " + flags.codepage + ": unknown code page (cp1252, latin1, utf8)";
    return false;
  }
  return true;
}

void AddTarget(CLI::App* command, GetOptions& target, const char* words) {
  command->add_option("FILE", target.file, "the catalogue file, or - for standard input")
      ->required();
  // Takes every further positional word, so PATH=VALUE lists of any length and the old DEVICE
  // PARAM VALUE form both land in `words`; Run checks their count per command.
  command->add_option("WORDS", target.words, words)->allow_extra_args(true);
  command->add_option("--project", target.project,
                      "old form DEVICE PARAM: only a device of this project name");
  command->add_option("--instance", target.instance,
                      "old form DEVICE PARAM: only a device of this instance name");
}

// The names the early check in Run accepts as a first word; a subcommand added in Run but not
// listed here would be refused as unknown before CLI11 sees it.
const char* const kCommands[] = {"show",  "build", "get",    "set",  "diff",
                                 "check", "info",  "export", "ping", "guid"};

int Run(int argc, char** argv) {
  CLI::App app{
      "Looks into, checks, compares and changes the device catalogues that KorUtil stores, "
      "checks whether a host answers, and reads GUID texts.",
      "korutil"};
  app.set_version_flag("--version", VersionText());
  // Without a subcommand, parsing throws a ParseError, which is reported below with exit code 2.
  app.require_subcommand(1);
  app.footer(
      "Paths name a parameter: DEVICE/PARAM, DEVICE[INSTANCE]/PARAM,\n"
      "DEVICE[PROJECT:INSTANCE]/PARAM, DEVICE/TABLE/DEVICE/PARAM, and #ID for a\n"
      "parameter's id. A file's stored form (byte order, scrambling) is detected; --swap,\n"
      "--native, --encoded and --plain force it. \"-\" reads standard input or writes\n"
      "standard output.\n"
      "Exit code 0 on success, 1 when the input is bad (missing or malformed file,\n"
      "unknown device or parameter, refused value, host not answering) or, for diff, when\n"
      "the catalogues differ; 2 for a wrong command line.\n"
      "Run \"korutil COMMAND --help\" for the options of one command.\n");

  // One FormFlags per catalogue command, indexed 0 to 7 in the order added below and by
  // catalog(index); the vector is sized before AddFormOptions keeps references into it, so it
  // never reallocates afterwards.
  std::vector<FormFlags> flags(8);

  ShowOptions show;
  CLI::App* showCommand = app.add_subcommand(
      "show", "Prints a stored device catalogue as an indented tree, or as JSON.");
  showCommand->add_option("FILE", show.file, "the catalogue file, or - for standard input")
      ->required();
  showCommand->add_flag("--json", show.json,
                        "print the JSON form that \"korutil build\" reads back");
  AddFormOptions(showCommand, flags[0]);

  BuildOptions build;
  CLI::App* buildCommand = app.add_subcommand(
      "build",
      "Writes a catalogue file from the JSON form that \"show --json\" prints; an existing "
      "file keeps its stored form unless one is given.");
  buildCommand->add_option("JSON", build.json, "the JSON file, or - for standard input")
      ->required();
  buildCommand
      ->add_option("-o,--output", build.output,
                   "the catalogue file to write, or - for standard output")
      ->required();
  AddFormOptions(buildCommand, flags[1]);

  GetOptions get;
  CLI::App* getCommand = app.add_subcommand(
      "get",
      "Prints the value text of one parameter: korutil get FILE PATH (or FILE DEVICE PARAM).");
  AddTarget(getCommand, get, "PATH, e.g. Pump[P-101]/Speed; or DEVICE PARAM");
  AddFormOptions(getCommand, flags[2]);

  SetOptions set;
  CLI::App* setCommand = app.add_subcommand(
      "set",
      "Sets parameters: korutil set FILE PATH=VALUE [PATH=VALUE ...] (or FILE DEVICE PARAM "
      "VALUE). Each value must be wholly a value of its parameter's type and within its "
      "range; all are checked before the file is written once, and nothing is written if one "
      "is refused. Prints the values as stored.");
  AddTarget(setCommand, set.target,
            "PATH=VALUE assignments, e.g. Pump[P-101]/Speed=1500 Pump/Mode=Auto; or DEVICE "
            "PARAM VALUE (put -- before a value that begins with -)");
  setCommand->add_option("--from", set.from,
                         "a file of assignments PATH=VALUE, one a line (# starts a comment "
                         "line), or - for standard input");
  setCommand->add_flag("--clamp", set.clamp,
                       "store a value outside the range as the nearest value in it, and say so");
  AddFormOptions(setCommand, flags[3]);

  DiffOptions diff;
  CLI::App* diffCommand = app.add_subcommand(
      "diff",
      "Lists the differences between two catalogues by path, one line each; exit 0 when "
      "equal, 1 when different.");
  diffCommand->add_option("A", diff.first, "the first catalogue file")->required();
  diffCommand->add_option("B", diff.second, "the second catalogue file")->required();
  diffCommand->add_flag("--json", diff.json, "print the differences as a JSON list");
  AddFormOptions(diffCommand, flags[4]);

  CheckOptions check;
  CLI::App* checkCommand = app.add_subcommand(
      "check",
      "Checks that a file is one whole device catalogue; else says at which byte offset it "
      "goes wrong.");
  checkCommand->add_option("FILE", check.file, "the catalogue file, or - for standard input")
      ->required();
  AddFormOptions(checkCommand, flags[5]);

  CheckOptions info;
  CLI::App* infoCommand = app.add_subcommand(
      "info",
      "Prints a catalogue's stored form, size, device and parameter counts, nesting depth "
      "and type counts.");
  infoCommand->add_option("FILE", info.file, "the catalogue file, or - for standard input")
      ->required();
  AddFormOptions(infoCommand, flags[6]);

  ExportOptions exportOptions;
  // Read only to refuse --csv together with --tsv; comma-separated is what ExportOptions gives
  // without --tsv.
  bool csv = false;
  CLI::App* exportCommand = app.add_subcommand(
      "export",
      "Writes one row per parameter (path, device names and GUID, id, name, type, value, "
      "comment) for spreadsheets.");
  exportCommand
      ->add_option("FILE", exportOptions.file, "the catalogue file, or - for standard input")
      ->required();
  exportCommand->add_flag("--csv", csv, "comma-separated values (the default)");
  exportCommand->add_flag("--tsv", exportOptions.tsv, "tab-separated values");
  exportCommand->add_option("-o,--output", exportOptions.output,
                            "the file to write (default: standard output)");
  AddFormOptions(exportCommand, flags[7]);

  std::string host;
  CLI::App* pingCommand = app.add_subcommand(
      "ping",
      "Checks whether a host answers ICMP echo requests and prints the round trip, "
      "like ping -c N.");
  pingCommand->add_option("HOST", host, "a host name or an IPv4 address")->required();
  int pingCount = 1;
  // CLI::Range makes CLI11 refuse a count outside 1 to 1000 at parse time, as a usage error.
  pingCommand
      ->add_option("-c,--count", pingCount,
                   "the number of checks, a second apart (default 1); a summary line follows")
      ->check(CLI::Range(1, 1000));

  std::string guid;
  CLI::App* guidCommand =
      app.add_subcommand("guid",
                         "Reads a GUID text ({8-4-4-4-12} hexadecimal digits, braces optional) and "
                         "prints its fields, or why it was refused.");
  guidCommand->add_option("TEXT", guid, "the GUID text")->required();

  // CLI11 would only say that a subcommand is required; name the unknown word instead.
  bool known = argc < 2 || argv[1][0] == '-';
  // With no argument, or an option first as in "korutil --help", the check is skipped; the
  // short-circuit also keeps argv[1] from being read when argc is 1.
  for (const char* name : kCommands) known = known || std::string(name) == argv[1];
  if (!known) {
    std::string list;
    // Builds "show, build, get, ..." in kCommands order for the message.
    for (const char* name : kCommands) list += (list.empty() ? "" : ", ") + std::string(name);
    std::fprintf(stderr, "korutil: unknown command \"%s\" (%s; see \"korutil --help\")\n", argv[1],
                 list.c_str());
    return KORUTIL_EXIT_USAGE;
  }
  // Words after "--" are values even when they begin with "-" (set FILE DEVICE PARAM -- -5).
  // CLI11 hands "--" back to the main command once a list has a word, so they are taken
  // out here and added to the command's words after parsing.
  std::vector<char*> front(argv, argv + argc);
  std::vector<std::string> trailing;
  // Only the first "--" splits: front keeps argv up to it, argv[0] included, and trailing takes
  // every word after it, a later "--" among them. For set f.bin Dev P -- -5, front is korutil set
  // f.bin Dev P and trailing is -5.
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) != "--") continue;
    trailing.assign(argv + i + 1, argv + argc);
    front.resize(static_cast<size_t>(i));
    break;
  }
  std::string where = "korutil";
  try {
    app.parse(static_cast<int>(front.size()), front.data());
  } catch (const CLI::ParseError& error) {
    // Help and version arrive as ParseErrors with exit code 0; app.exit prints them and returns
    // that code.
    if (error.get_exit_code() == 0) return app.exit(error);  // --help, --version
    // The subcommands parsed before the error name the command in the message, as in "korutil set:
    // ...".
    for (const CLI::App* command : app.get_subcommands()) where += " " + command->get_name();
    std::fprintf(stderr, "%s: %s (see \"%s --help\")\n", where.c_str(), error.what(),
                 where.c_str());
    return KORUTIL_EXIT_USAGE;
  }
  // Built here as well, since the error path returned; it names the command in the usage messages
  // below.
  for (const CLI::App* command : app.get_subcommands()) where += " " + command->get_name();
  auto usage = [&](const std::string& message) {
    std::fprintf(stderr, "%s: %s (see \"%s --help\")\n", where.c_str(), message.c_str(),
                 where.c_str());
    return KORUTIL_EXIT_USAGE;
  };
  std::string error;
  // ReadFormFlags writes its reason into the shared `error`, which usage(error) then reports.
  auto catalog = [&](int index, CatalogOptions* options) {
    return ReadFormFlags(flags[index], options, &error);
  };
  // count() rather than emptiness, so --project "" is a given, empty filter, distinct from no
  // filter at all.
  auto target = [&](CLI::App* command, GetOptions& options) {
    options.hasProject = command->count("--project") > 0;
    options.hasInstance = command->count("--instance") > 0;
  };

  // Words after "--" belong only to get and set; for any other command they are a usage error.
  // They are appended after the words CLI11 parsed, so for get they still count toward the limit
  // of two.
  if (!trailing.empty()) {
    std::vector<std::string>* words = getCommand->parsed()   ? &get.words
                                      : setCommand->parsed() ? &set.target.words
                                                             : nullptr;
    if (!words) return usage("unexpected words after --");
    words->insert(words->end(), trailing.begin(), trailing.end());
  }
  // Every catalogue command resolves its form flags first; a contradiction or an unknown code page
  // is a usage error, exit 2, and the subcommand does not run.
  if (showCommand->parsed()) return catalog(0, &show.catalog) ? RunShow(show) : usage(error);
  if (buildCommand->parsed()) return catalog(1, &build.catalog) ? RunBuild(build) : usage(error);
  if (getCommand->parsed()) {
    if (!catalog(2, &get.catalog)) return usage(error);
    target(getCommand, get);
    if (get.words.empty()) return usage("PATH is required");
    // One word is a PATH, two are DEVICE and PARAM; the old form's --project and --instance reach
    // RunGet through hasProject and hasInstance.
    if (get.words.size() > 2) return usage("give one PATH, or DEVICE and PARAM");
    return RunGet(get);
  }
  if (setCommand->parsed()) {
    if (!catalog(3, &set.target.catalog)) return usage(error);
    target(setCommand, set.target);
    // The words may be empty when --from supplies the assignments; with both given, both are
    // passed to RunSet as they are.
    if (set.target.words.empty() && set.from.empty())
      return usage("VALUE is required: give PATH=VALUE, DEVICE PARAM VALUE, or --from FILE");
    return RunSet(set);
  }
  if (diffCommand->parsed()) return catalog(4, &diff.catalog) ? RunDiff(diff) : usage(error);
  if (checkCommand->parsed()) return catalog(5, &check.catalog) ? RunCheck(check) : usage(error);
  if (infoCommand->parsed()) return catalog(6, &info.catalog) ? RunInfo(info) : usage(error);
  if (exportCommand->parsed()) {
    // Checked before the form flags, so this contradiction is reported even when those are wrong
    // too.
    if (csv && exportOptions.tsv) return usage("--csv and --tsv contradict each other");
    return catalog(7, &exportOptions.catalog) ? RunExport(exportOptions) : usage(error);
  }
  if (pingCommand->parsed()) return RunPing(host, pingCount);
  if (guidCommand->parsed()) return RunGuid(guid);
  // Reached only if no subcommand reports being parsed.
  return KORUTIL_EXIT_USAGE;
}

}  // namespace

namespace {

// Any exception that leaves Run becomes one "korutil: ..." line and exit code 1 through
// ReportFailure.
int RunGuarded(int argc, char** argv) {
  // CLI11 reports command-line errors by exception; they are all caught in Run. This is
  // the last guard, for allocation failure and the like.
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    // Caught before std::exception, from which bad_alloc derives, so it gets its own message.
    return ReportFailure("out of memory");
  } catch (const std::exception& error) {
    return ReportFailure(std::string("internal error: ") + error.what());
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Catalogue bytes pass through standard input and output unchanged. The program's manifest
  // makes argv and file names UTF-8 on Windows; a console shows and types UTF-8 too while it
  // runs, and gets its own code pages back afterwards.
  const KorConsoleCodePages console = KorPlatformConsole().useUtf8();
  const int status = RunGuarded(argc, argv);
  // Flushes every C output stream while the console still uses UTF-8, so buffered text is shown
  // before its code pages are restored.
  std::fflush(nullptr);
  KorPlatformConsole().restore(console);
  return status;
}

// Korutil.h - the subcommands of the korutil program and their options.
//
// Each Run... function does one subcommand: it writes its result to standard output and a
// one-line message to standard error on failure, and returns the program's exit code.
#ifndef KORUTIL_TOOLS_KORUTIL_H
#define KORUTIL_TOOLS_KORUTIL_H

#include <string>

// Exit codes of the program.
enum KorutilExit {
  KORUTIL_EXIT_OK = 0,
  KORUTIL_EXIT_FAILED = 1,  // bad input: missing or malformed file, unknown device, ...
  KORUTIL_EXIT_USAGE = 2,   // the command line itself was wrong
};

// How a catalogue file is stored: byte order and scrambling.
struct CatalogForm {
  bool swap = false;     // multi-byte fields in the other byte order
  bool encoded = false;  // bytes scrambled with the serialization devices' key table
};

struct ShowOptions {
  std::string file;
  CatalogForm form;
  bool json = false;
};

struct BuildOptions {
  std::string json;    // the JSON file, "-" for standard input
  std::string output;  // the catalogue file to write
  CatalogForm form;
};

// Which parameter of which device get and set work on.
struct ParameterPath {
  std::string file;
  CatalogForm form;
  std::string device;
  std::string project;   // empty: any
  std::string instance;  // empty: any
  bool hasProject = false;
  bool hasInstance = false;
  std::string parameter;  // a name, or an id when no name matches and it is a number
};

struct SetOptions {
  ParameterPath path;
  std::string value;
};

int RunShow(const ShowOptions& options);
int RunBuild(const BuildOptions& options);
int RunGet(const ParameterPath& path);
int RunSet(const SetOptions& options);
// Runs `count` checks a second apart; succeeds when at least one was answered.
int RunPing(const std::string& host, int count);
int RunGuid(const std::string& text);

// Writes "korutil: <message>" as one line to standard error and returns KORUTIL_EXIT_FAILED.
int ReportFailure(const std::string& message);

#endif

// Korutil.h - the subcommands of the korutil program and their options.
//
// Each Run... function does one subcommand: it writes its result to standard output and
// one line per failure to standard error, and returns the program's exit code.
#ifndef KORUTIL_TOOLS_KORUTIL_H
#define KORUTIL_TOOLS_KORUTIL_H

#include "tools/CatalogForm.h"
#include "tools/CodePage.h"

#include <korutil/Device.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Exit codes of the program.
enum KorutilExit {
  KORUTIL_EXIT_OK = 0,
  KORUTIL_EXIT_FAILED = 1,  // bad input: missing or malformed file, unknown device, ...;
                            // for diff: the catalogues differ
  KORUTIL_EXIT_USAGE = 2,   // the command line itself was wrong
};

// What every command that reads or writes a catalogue takes.
struct CatalogOptions {
  FormChoice form;                   // forced form, or detection
  CodePage page = CodePage::Cp1252;  // the code page of the catalogue's texts
};

struct ShowOptions {
  std::string file;  // "-" for standard input
  CatalogOptions catalog;
  bool json = false;
};

struct BuildOptions {
  std::string json;    // the JSON file, "-" for standard input
  std::string output;  // the catalogue file to write, "-" for standard output
  CatalogOptions catalog;
};

// get FILE PATH, or the old form get FILE DEVICE PARAM with --project / --instance.
struct GetOptions {
  std::string file;
  CatalogOptions catalog;
  std::vector<std::string> words;
  std::string project, instance;
  bool hasProject = false, hasInstance = false;
};

// set FILE PATH=VALUE..., set FILE --from LIST, or the old form set FILE DEVICE PARAM VALUE.
struct SetOptions {
  GetOptions target;   // the file and the words after it
  std::string from;    // a file of assignments, one a line ("-": standard input)
  bool clamp = false;  // limit values outside the range instead of refusing them
};

struct DiffOptions {
  std::string first, second;
  CatalogOptions catalog;
  bool json = false;
};

struct CheckOptions {
  std::string file;
  CatalogOptions catalog;
};

struct ExportOptions {
  std::string file;
  CatalogOptions catalog;
  bool tsv = false;    // tab-separated instead of comma-separated
  std::string output;  // "" or "-": standard output
};

int RunShow(const ShowOptions& options);
int RunBuild(const BuildOptions& options);
int RunGet(const GetOptions& options);
int RunSet(const SetOptions& options);
int RunDiff(const DiffOptions& options);
int RunCheck(const CheckOptions& options);
int RunInfo(const CheckOptions& options);
int RunExport(const ExportOptions& options);
// Runs `count` checks a second apart; succeeds when at least one was answered.
int RunPing(const std::string& host, int count);
int RunGuid(const std::string& text);

// Writes "korutil: <message>" as one line to standard error and returns KORUTIL_EXIT_FAILED.
int ReportFailure(const std::string& message);

// Writes `text` to standard output and flushes it. On a failed or short write reports
// "standard output: ..." with the system's reason and returns KORUTIL_EXIT_FAILED; else
// returns `code`.
int FinishOutput(const std::string& text, int code = KORUTIL_EXIT_OK);

// What the progress line needs of the system, replaceable by tests: whether standard error
// is a terminal, a clock in seconds that only goes forward, and the writing of its text.
struct ProgressOps {
  bool (*errorIsTerminal)();
  double (*seconds)();
  void (*write)(const std::string& text);
};
// The operations in use; the program's own until a test replaces them.
ProgressOps& ProgressOperations();

// "korutil: reading big.bin ... 45%" on standard error, rewritten in place with \r, for a
// run that has taken over a second; never when standard error is not a terminal. Cleared
// when the run ends (the destructor), so that the next line starts clean.
class ProgressLine {
public:
  explicit ProgressLine(const std::string& what);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // `done` of `total` (a percentage; with `total` 0, the megabytes done).
  void Update(uint64_t done, uint64_t total);

private:
  std::string m_what;
  double m_start;
  bool m_terminal;
  size_t m_shown = 0;  // length of the text on the line; 0 while nothing is shown
  std::string m_last;  // the text on the line
};

// ReadCatalog and ReadInput (CatalogLoad.h) with a progress line "reading FILE".
bool ReadCatalogShown(const std::string& path, const FormChoice& choice, DeviceTable& table,
                      CatalogForm* form, std::string* error);
bool ReadInputShown(const std::string& path, std::string* bytes, std::string* error);

// Standard output written piece by piece, for results too large to hold whole. Put sends a
// piece and is false once a write has failed; Finish flushes and, after a failed or short
// write, reports it as FinishOutput does.
class OutputPieces {
public:
  bool Put(const char* data, size_t size);
  int Finish(int code = KORUTIL_EXIT_OK);

private:
  size_t m_written = 0;
  int m_reason = 0;  // errno of the first failed write; 0 while all went out
};

// Converts a text given on the command line or in a list (UTF-8) to catalogue bytes. False
// after reporting which text and why.
bool CommandLineText(const std::string& utf8, CodePage page, const std::string& what,
                     std::string* bytes);

#endif

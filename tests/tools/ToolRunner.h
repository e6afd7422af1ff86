// ToolRunner.h - runs the korutil program from a test and collects what it printed.
//
// The program's path comes in as KORUTIL_TOOL_PATH. Its output goes through files in the
// working folder, since the standard library has no pipes; on Windows (also under Wine)
// the command line goes through cmd.exe, on Linux through /bin/sh.
#ifndef KORUTIL_TESTS_TOOLS_TOOLRUNNER_H
#define KORUTIL_TESTS_TOOLS_TOOLRUNNER_H

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

struct ToolResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Quotes one argument for the command interpreter.
inline std::string QuoteArgument(const std::string& arg) {
#ifdef _WIN32
  return "\"" + arg + "\"";  // the tests pass no argument holding a quote or %
#else
  std::string quoted = "'";
  for (char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
#endif
}

inline std::string NativePath(std::string path) {
#ifdef _WIN32
  for (char& c : path)
    if (c == '/') c = '\\';
#endif
  return path;
}

// Runs a program with `args`; standard input from `input` when it is not empty. A program
// whose standard output is binary (`binaryOut`) keeps every byte of it on Windows too.
inline ToolResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                             const std::string& input = "", bool binaryOut = false) {
  static std::atomic<int> serial{0};  // tests may run the program from several threads
  const std::string stem = "korutil-run-" + std::to_string(++serial);
  const std::string outFile = stem + ".out", errFile = stem + ".err";
  std::string command = QuoteArgument(NativePath(program));
  for (const std::string& arg : args) command += " " + QuoteArgument(arg);
  if (!input.empty()) command += " < " + QuoteArgument(input);
  command += " > " + outFile + " 2> " + errFile;
#ifdef _WIN32
  command = "\"" + command + "\"";  // cmd /c strips one outer pair of quotes
#endif
  const int status = std::system(command.c_str());
  ToolResult result;
#ifdef _WIN32
  result.exitCode = status;
#else
  // A wait status: the exit code in bits 8 to 15 when the low 7 bits (the signal) are 0.
  result.exitCode = (status & 0x7F) == 0 ? (status >> 8) & 0xFF : 128 + (status & 0x7F);
#endif
  result.out = ReadWholeFile(outFile);
  result.err = ReadWholeFile(errFile);
  std::remove(outFile.c_str());
  std::remove(errFile.c_str());
#ifdef _WIN32
  // Text-mode output on Windows ends lines with CR LF; the tests compare LF lines.
  for (std::string* text : {&result.out, &result.err}) {
    if (binaryOut && text == &result.out) continue;
    std::string plain;
    for (size_t i = 0; i < text->size(); ++i)
      if (!((*text)[i] == '\r' && i + 1 < text->size() && (*text)[i + 1] == '\n'))
        plain += (*text)[i];
    *text = plain;
  }
#else
  (void)binaryOut;  // Linux writes no CR LF
#endif
  return result;
}

inline ToolResult RunKorutil(const std::vector<std::string>& args, const std::string& input = "") {
  return RunProgram(KORUTIL_TOOL_PATH, args, input, true);  // korutil's output is binary
}

// True when `text` is exactly one line ending in a newline.
inline bool IsOneLine(const std::string& text) {
  return !text.empty() && text.back() == '\n' && text.find('\n') == text.size() - 1;
}

#endif

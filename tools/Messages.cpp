// Messages.cpp - the program's two outputs: results on standard output, one line per
// failure on standard error.
#include "tools/Korutil.h"

#include "tools/CatalogLoad.h"

#include "platform/PlatformConsole.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <system_error>

namespace {

bool SystemErrorIsTerminal() { return KorPlatformConsole().errorIsTerminal() != 0; }

double SystemSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void SystemWrite(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

// The static table of console check, clock and writer is returned by reference, so its entries can
// be replaced. ProgressLine reaches the terminal, the time and standard error only through it.
ProgressOps& ProgressOperations() {
  static ProgressOps ops = {SystemErrorIsTerminal, SystemSeconds, SystemWrite};
  return ops;
}

// The start time and whether standard error is a terminal are taken once here; Update compares
// against both.
ProgressLine::ProgressLine(const std::string& what)
    : m_what(what),
      m_start(ProgressOperations().seconds()),
      m_terminal(ProgressOperations().errorIsTerminal()) {}

// m_shown is the widest line written. That width in spaces, between carriage returns, blanks the
// line so that later output starts at column 0. If nothing was ever shown, nothing is written.
ProgressLine::~ProgressLine() {
  if (m_shown) ProgressOperations().write("\r" + std::string(m_shown, ' ') + "\r");
}

void ProgressLine::Update(uint64_t done, uint64_t total) {
  // Nothing is shown when standard error is not a terminal, or during the first second, so short
  // reads stay silent.
  if (!m_terminal || ProgressOperations().seconds() - m_start < 1.0) return;
  std::string text = "korutil: " + m_what + " ... ";
  // For example, done 3 of total 8 shows 37%, and done at or past total shows 100%. With no total,
  // 5242880 bytes done shows 5 MB.
  if (total > 0)
    text += std::to_string(done >= total ? 100 : done * 100 / total) + "%";
  else
    text += std::to_string(done >> 20) + " MB";
  // Repeated calls with an unchanged text write nothing.
  if (text == m_last) return;
  // A shorter text than the one shown is padded, so that nothing of the old one stays.
  std::string line = "\r" + text;
  if (text.size() < m_shown) line.append(m_shown - text.size(), ' ');
  ProgressOperations().write(line);
  if (text.size() > m_shown) m_shown = text.size();
  m_last = text;
}

int ReportFailure(const std::string& message) {
  std::fprintf(stderr, "korutil: %s\n", message.c_str());
  return KORUTIL_EXIT_FAILED;
}

int FinishOutput(const std::string& text, int code) {
  // errno is cleared so that an older value is not reported; EIO stands in when the failing call
  // sets none.
  errno = 0;
  const size_t written = text.empty() ? 0 : std::fwrite(text.data(), 1, text.size(), stdout);
  const bool flushed = std::fflush(stdout) == 0;
  // On failure the result is KORUTIL_EXIT_FAILED from ReportFailure, not `code`.
  if (written != text.size() || !flushed || std::ferror(stdout)) {
    const int reason = errno ? errno : EIO;
    return ReportFailure("standard output: cannot write " + std::to_string(text.size()) +
                         " bytes (" + std::generic_category().message(reason) + ")");
  }
  return code;
}

bool OutputPieces::Put(const char* data, size_t size) {
  // After the first failure every later piece is dropped, and m_written keeps the count reached
  // before it for the message in Finish.
  if (m_reason) return false;
  errno = 0;
  const size_t written = size == 0 ? 0 : std::fwrite(data, 1, size, stdout);
  m_written += written;
  if (written != size || std::ferror(stdout)) m_reason = errno ? errno : EIO;
  return m_reason == 0;
}

int OutputPieces::Finish(int code) {
  errno = 0;
  // The flush happens only when no piece has failed, so the earlier reason is the one reported.
  if (!m_reason && (std::fflush(stdout) != 0 || std::ferror(stdout)))
    m_reason = errno ? errno : EIO;
  if (m_reason)
    return ReportFailure("standard output: cannot write past byte " + std::to_string(m_written) +
                         " (" + std::generic_category().message(m_reason) + ")");
  return code;
}

bool CommandLineText(const std::string& utf8, CodePage page, const std::string& what,
                     std::string* bytes) {
  std::string why;
  if (Utf8ToBytes(utf8, page, bytes, &why)) return true;
  ReportFailure(what + " \"" + utf8 + "\": " + why);
  return false;
}

bool ReadCatalogShown(const std::string& path, const FormChoice& choice, DeviceTable& table,
                      CatalogForm* form, std::string* error) {
  // The progress line lives until the read returns, and its destructor erases the line before the
  // caller reports an error.
  ProgressLine progress("reading " + InputName(path));
  return ReadCatalog(path, choice, table, form, error,
                     [&progress](uint64_t done, uint64_t total) { progress.Update(done, total); });
}

bool ReadInputShown(const std::string& path, std::string* bytes, std::string* error) {
  ProgressLine progress("reading " + InputName(path));
  return ReadInput(path, bytes, error,
                   [&progress](uint64_t done, uint64_t total) { progress.Update(done, total); });
}

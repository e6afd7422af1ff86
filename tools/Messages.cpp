// Messages.cpp - the program's two outputs: results on standard output, one line per
// failure on standard error.
#include "tools/Korutil.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

int ReportFailure(const std::string& message) {
  std::fprintf(stderr, "korutil: %s\n", message.c_str());
  return KORUTIL_EXIT_FAILED;
}

int FinishOutput(const std::string& text, int code) {
  errno = 0;
  const size_t written = text.empty() ? 0 : std::fwrite(text.data(), 1, text.size(), stdout);
  const bool flushed = std::fflush(stdout) == 0;
  if (written != text.size() || !flushed || std::ferror(stdout)) {
    const int reason = errno ? errno : EIO;
    return ReportFailure("standard output: cannot write " + std::to_string(text.size()) +
                         " bytes (" + std::generic_category().message(reason) + ")");
  }
  return code;
}

bool OutputPieces::Put(const char* data, size_t size) {
  if (m_reason) return false;
  errno = 0;
  const size_t written = size == 0 ? 0 : std::fwrite(data, 1, size, stdout);
  m_written += written;
  if (written != size || std::ferror(stdout)) m_reason = errno ? errno : EIO;
  return m_reason == 0;
}

int OutputPieces::Finish(int code) {
  errno = 0;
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

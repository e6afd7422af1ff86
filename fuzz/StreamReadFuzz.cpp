// StreamReadFuzz.cpp - libFuzzer target for reading untrusted streams through the devices.
//
// Input: byte 0 sets the encoding (bit 0), byte 1 the number of steps, then 4 bytes per step
// (operation, a 16-bit size or offset, and bit 0 of the last byte for a read without a
// buffer), then the stream. The stream is held at once by a fixed-memory
// device, a global-memory device and a file device (over a temporary file of this process,
// rewritten for every input), and every step runs on all three in lockstep: record reads with
// any buffer size, block reads of any count, seeks anywhere, string record reads and the
// switch of the encoding.
//
// Checked after every step, on every device, against a model of the documented reads over
// the stream's plain bytes: buffers are exact-size heap blocks filled beforehand, and a read
// must deliver exactly the model's bytes (a record text and its NUL, or a block) and leave
// the fill everywhere else; result, status and read position are the model's (the file
// device's record reader counts the LF and takes a record that fits without its CR; the
// memory readers leave the buffer alone at the end of the data); refused requests (size
// below 1, negative count) change nothing but the status; the defined size stays the
// stream's size. The two memory devices must also agree in everything.
// A violation aborts.
#include <korutil/KorSerDev.h>
#include <korutil/KorString.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "FuzzRequire.h"

namespace {

const char kFill = '\xA5';

// The temporary file of this process: one name, rewritten for every input, removed at exit.
class StreamFile {
public:
  StreamFile() {
    const char* dirs[] = {std::getenv("TMPDIR"), "/dev/shm", "/tmp"};
    std::random_device random;
    const std::string name = "/korutil-streamfuzz-" + std::to_string(random()) + ".bin";
    for (const char* dir : dirs) {
      if (!dir || !*dir) continue;
      const std::string path = dir + name;
      if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fclose(f);
        m_path = path;
        break;
      }
    }
    Require(!m_path.empty());
  }
  ~StreamFile() { std::remove(m_path.c_str()); }

  void Write(const std::vector<char>& bytes) {
    std::FILE* f = std::fopen(m_path.c_str(), "wb");
    Require(f != 0);
    Require(bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size());
    Require(std::fclose(f) == 0);
  }
  char* Path() { return &m_path[0]; }

private:
  std::string m_path;
};

// What one step did on one device.
struct Outcome {
  long result = 0;
  SDERROR status = SDERR_OK;
  long readPos = 0;
  std::vector<char> buffer;  // the caller's buffer after the call (fill where untouched)
  std::string text;          // a KorString read: the text it holds
  bool wroteText = false;    // a record read put a terminated text into the buffer
  bool statusSet = true;     // the step always sets the status (not a read of nothing)
};

bool Known(SDERROR status) { return status >= SDERR_OK && status <= SDERR_TRUNCATED; }

// Checks what every device must do, whatever its kind.
void CheckDevice(KorSerDev& device, long streamSize) {
  Require(device.GetMaxDefinedSerDev() == streamSize);
  Require(device.TellRead() >= 0 && device.TellRead() <= streamSize);
  Require(Known(device.GetStatus()));
}

enum Op { kGetString, kGetBlock, kSeekRead, kLongText, kShortText, kRawText, kEncoding, kOps };

// The plain bytes from `position` to the end of `stream`, as a device with `encoding` reads
// them (a reference device of its own, over a copy).
std::string PlainFrom(const std::vector<char>& stream, long position, int encoding) {
  std::vector<char> copy(stream);
  const long size = static_cast<long>(copy.size());
  KorMemSerDev reference(copy.empty() ? 0 : copy.data(), size, size);
  reference.SetEncoding(encoding);
  reference.SeekRead(position);
  std::string plain(static_cast<std::size_t>(size - position), '\0');
  if (!plain.empty()) Require(reference.GetBlock(&plain[0], size - position) == size - position);
  return plain;
}

// The text a string holds after reading `bytes`: up to the first zero byte.
std::string AsText(const std::string& bytes) { return std::string(bytes.c_str()); }

// Runs one step on `device`; `a` and `b` are the step's two argument bytes and `plain` the
// stream's plain bytes from the read position on.
Outcome Run(KorSerDev& device, int op, uint8_t a, uint8_t b, bool nullBuffer, bool isFile,
            long streamSize, const std::string& plain) {
  Outcome out;
  const long before = device.TellRead();
  const long left = static_cast<long>(plain.size());
  Require(before + left == streamSize);
  const int size = static_cast<int>(static_cast<int16_t>(a | (b << 8))) % 1100;  // -1099 .. 1099
  if (nullBuffer && size > 0 && (op == kGetString || op == kGetBlock)) {
    // No buffer for a read of something: refused, nothing moves.
    out.result = op == kGetString ? device.GetString(0, size) : device.GetBlock(0, size);
    Require(out.result == 0 && device.GetStatus() == SDERR_IO && device.TellRead() == before);
    out.status = device.GetStatus();
    out.readPos = device.TellRead();
    CheckDevice(device, streamSize);
    return out;
  }
  switch (op) {
    case kGetString: {
      // A size below 1 is refused without touching the buffer; give it one byte to watch.
      out.buffer.assign(size > 0 ? static_cast<std::size_t>(size) : 1, kFill);
      out.result = device.GetString(out.buffer.data(), size);
      const SDERROR s = device.GetStatus();
      if (size < 1) {
        Require(s == SDERR_IO && out.result == 0 && out.buffer[0] == kFill);
        Require(device.TellRead() == before);
        break;
      }
      // The record: L text bytes before the first CR LF, or all that is left without one.
      const std::size_t crlf = plain.find("\r\n");
      const bool whole = crlf != std::string::npos;
      const long length = whole ? static_cast<long>(crlf) : left;
      const long n = size;
      const long next = before + (whole ? length + 2 : left);
      Require(device.TellRead() == next);
      if (left == 0 && !isFile) {
        // The memory devices leave the buffer alone at the end of the data.
        Require(s == SDERR_EOF && out.result == 0);
        for (char c : out.buffer) Require(c == kFill);
        break;
      }
      // The buffer holds the record's first bytes (at most n - 1) and a NUL. The memory
      // devices leave the fill after it; the file device reads up to n bytes at once, so the
      // stream's next bytes may follow it, and only then the fill.
      const long shown = length < n - 1 ? length : n - 1;
      const long read = isFile ? (n < left ? n : left) : shown;
      for (long i = 0; i < n; ++i) {
        const char c = out.buffer[static_cast<std::size_t>(i)];
        if (i == shown)
          Require(c == 0);
        else if (i < read)
          Require(c == plain[static_cast<std::size_t>(i)]);
        else
          Require(c == kFill);
      }
      out.wroteText = true;
      SDERROR expected;
      long result;
      if (isFile) {
        expected = whole ? (length <= n - 1 ? SDERR_OK : SDERR_TRUNCATED)
                         : (length < n ? SDERR_EOF : SDERR_TRUNCATED);
        result = expected == SDERR_EOF ? length : next - before;
      } else {
        // The CR passes through the buffer: a whole record needs n >= L + 2.
        const long consumed = whole ? length + 1 : length;
        expected = consumed >= n ? SDERR_TRUNCATED : (whole ? SDERR_OK : SDERR_EOF);
        result = consumed;
      }
      Require(s == expected);
      Require(out.result == result);
      break;
    }
    case kGetBlock: {
      out.buffer.assign(size > 0 ? static_cast<std::size_t>(size) : 0, kFill);
      char* block = size > 0 ? out.buffer.data() : 0;
      std::vector<char> empty(1);
      if (size == 0 && (a & 1)) block = empty.data();  // a count of 0 with a real block
      const SDERROR old = device.GetStatus();
      out.result = device.GetBlock(block, size);
      const SDERROR s = device.GetStatus();
      if (size < 0) {
        Require(s == SDERR_IO && out.result == 0 && device.TellRead() == before);
        break;
      }
      const long m = size < left ? size : left;
      Require(out.result == m);
      Require(m == 0 ||
              std::memcmp(out.buffer.data(), plain.data(), static_cast<std::size_t>(m)) == 0);
      for (long i = m; i < size; ++i) Require(out.buffer[static_cast<std::size_t>(i)] == kFill);
      Require(device.TellRead() == before + m);
      if (size > 0)
        Require(s == (m == size ? SDERR_OK : SDERR_EOF));
      else  // reading nothing: a device may keep its status or report where it stands
        Require(s == old || s == SDERR_OK || (s == SDERR_EOF && left == 0));
      out.statusSet = size != 0;
      break;
    }
    case kSeekRead: {
      const long offset = size;
      out.result = device.SeekRead(offset);
      const SDERROR s = device.GetStatus();
      if (offset >= 0 && offset <= streamSize)
        Require(s == SDERR_OK && device.TellRead() == offset);
      else
        Require(s == SDERR_SEEK && device.TellRead() == before);
      Require(out.result == device.TellRead());
      break;
    }
    case kLongText:
    case kShortText:
    case kRawText: {
      KorString text;
      int done;
      std::string expected;
      long consumed;
      if (op == kLongText) {
        done = text.SetTextFromSerDev(&device);
        if (left < 4) {
          consumed = left;
        } else {
          int32_t length;
          std::memcpy(&length, plain.data(), 4);
          const long taken = length <= 0 ? 0 : (length < left - 4 ? length : left - 4);
          expected = AsText(plain.substr(4, static_cast<std::size_t>(taken)));
          consumed = 4 + taken;
        }
      } else if (op == kShortText) {
        done = text.SetShortTextFromSerDev(&device);
        if (left < 1) {
          consumed = 0;
        } else {
          const long length = static_cast<unsigned char>(plain[0]);
          const long taken = length < left - 1 ? length : left - 1;
          expected = AsText(plain.substr(1, static_cast<std::size_t>(taken)));
          consumed = 1 + taken;
        }
      } else {
        const long count = static_cast<int32_t>(a * 0x01010101u ^ (static_cast<uint32_t>(b) << 13));
        done = text.SetText(&device, count);
        out.statusSet = count > 0;
        const long taken = count <= 0 ? 0 : (count < left ? count : left);
        expected = AsText(plain.substr(0, static_cast<std::size_t>(taken)));
        consumed = taken;
      }
      Require(done == 1);
      out.text = text.GetStringPointer();
      Require(out.text == expected);
      Require(text.GetAllocLen() == 0 || text.GetAllocLen() >= out.text.size() + 1);
      Require(device.TellRead() == before + consumed);
      break;
    }
    default:
      device.SetEncoding(a & 1);
      out.statusSet = false;
      break;
  }
  out.status = device.GetStatus();
  out.readPos = device.TellRead();
  CheckDevice(device, streamSize);
  return out;
}

// The two memory devices run the same reader: they must agree in everything.
void RequireSame(const Outcome& x, const Outcome& y) {
  Require(x.result == y.result && x.readPos == y.readPos);
  Require(x.status == y.status || !x.statusSet);
  Require(x.buffer == y.buffer && x.text == y.text && x.wroteText == y.wroteText);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static StreamFile file;
  if (size < 2) return 0;
  const int encoding = data[0] & 1;
  const std::size_t steps = data[1] % 32;
  if (size < 2 + 4 * steps) return 0;
  const uint8_t* plan = data + 2;
  // Exact-size copies of the stream: the memory device's block, the global-memory device's
  // contents and the file's contents all start as these bytes.
  std::vector<char> stream(data + 2 + 4 * steps, data + size);
  const long streamSize = static_cast<long>(stream.size());
  file.Write(stream);

  KorMemSerDev memory(stream.empty() ? 0 : stream.data(), streamSize, streamSize);
  Require(memory.GetStatus() == SDERR_OK);
  KorHandleSerDev handle;
  handle.PutBlock(stream.data(), streamSize);
  if (streamSize) Require(handle.GetStatus() == SDERR_OK);
  KorFileSerDev onFile(file.Path(), SDMODE_READ);
  Require(onFile.GetStatus() == SDERR_OK && onFile.GetMaxDefinedSerDev() == streamSize);
  KorSerDev* devices[] = {&memory, &handle, &onFile};
  for (KorSerDev* device : devices) {
    device->SetEncoding(encoding);
    CheckDevice(*device, streamSize);
  }

  int current = encoding;
  for (std::size_t step = 0; step < steps; ++step) {
    const uint8_t* s = plan + 4 * step;
    const int op = s[0] % kOps;
    const std::string plain = PlainFrom(stream, memory.TellRead(), current);
    const bool nullBuffer = s[3] & 1;
    const Outcome m = Run(memory, op, s[1], s[2], nullBuffer, false, streamSize, plain);
    const Outcome h = Run(handle, op, s[1], s[2], nullBuffer, false, streamSize, plain);
    const Outcome f = Run(onFile, op, s[1], s[2], nullBuffer, true, streamSize, plain);
    RequireSame(m, h);
    Require(f.readPos == m.readPos);
    if (op == kEncoding) current = s[1] & 1;
  }
  // Reading never changes the stream.
  std::vector<char> copy(static_cast<std::size_t>(streamSize));
  memory.SeekRead(0);
  memory.SetEncoding(0);
  Require(memory.GetBlock(copy.data(), streamSize) == streamSize);
  Require(copy.empty() || std::memcmp(copy.data(), data + 2 + 4 * steps, copy.size()) == 0);
  return 0;
}

// SerdevFaultSweepTest.cpp - the buffered file device's whole life with each fallible step
// failing in turn: every call gives a documented result, nothing leaks, and the file on disk
// is afterwards either the old one whole or the new one whole, with no stray file beside it.
#include <korutil/KorSerDev.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "SerdevSupport.h"
#include "support/FaultInjector.h"

namespace {

using serdevtest::Mutable;
using serdevtest::Pattern;
using serdevtest::ReadFile;
using serdevtest::Scrambled;
using serdevtest::TempDir;
using serdevtest::WriteFile;

// The bytes that the devices sharing one block hold: what a write-back stores.
struct SharedModel {
  std::string bytes;
  bool changed = false;
};

// One device beside its model: every call is checked against what the model predicts, or
// against the documented failure (result 0, SDERR_IO, nothing moved), which is accepted only
// once a fault has been injected.
class CheckedDevice {
public:
  CheckedDevice(KorSerDev& device, SharedModel& shared, FaultInjector& injector)
      : m_device(device), m_model(shared), m_inj(injector) {
    m_def = m_device.GetMaxDefinedSerDev();
    m_wp = m_device.TellWrite();
    m_rp = m_device.TellRead();
  }

  void SetEncoding(int on) {
    m_device.SetEncoding(on);
    m_enc = on;
  }

  void SeekRead(long pos) {
    const bool ok = pos <= m_def;
    EXPECT_EQ(m_device.SeekRead(pos), ok ? pos : m_rp);
    EXPECT_EQ(m_device.GetStatus(), ok ? SDERR_OK : SDERR_SEEK);
    if (ok) m_rp = pos;
  }

  void SeekWrite(long pos) {
    const bool ok = pos <= m_def;
    EXPECT_EQ(m_device.SeekWrite(pos), ok ? pos : m_wp);
    EXPECT_EQ(m_device.GetStatus(), ok ? SDERR_OK : SDERR_SEEK);
    if (ok) m_wp = pos;
  }

  void SeekWriteToEnd() { SeekWrite(m_def); }

  void PutBlock(const std::string& data) {
    std::string buffer = data;
    const long r = m_device.PutBlock(Mutable(buffer), static_cast<long>(buffer.size()));
    if (Failed(r)) return;
    EXPECT_EQ(r, static_cast<long>(data.size()));
    EXPECT_EQ(m_device.GetStatus(), SDERR_OK);
    Store(data);
  }

  void PutString(const std::string& text) {
    std::string buffer = text;
    const long r = m_device.PutString(Mutable(buffer));
    if (Failed(r)) return;
    EXPECT_EQ(r, static_cast<long>(text.size() + 2));
    EXPECT_EQ(m_device.GetStatus(), SDERR_OK);
    Store(text + "\r\n");
  }

  void GetBlock(long count) {
    std::vector<char> buffer(static_cast<std::size_t>(count) + 1, '\x5A');
    const long r = m_device.GetBlock(buffer.data(), count);
    if (Failed(r)) return;
    const long m = m_rp >= m_def ? 0 : std::min(count, m_def - m_rp);
    EXPECT_EQ(r, m);
    EXPECT_EQ(m_device.GetStatus(), m == count ? SDERR_OK : SDERR_EOF);
    if (r != m) return;
    EXPECT_EQ(std::string(buffer.data(), static_cast<std::size_t>(m)), Plain(m_rp, m));
    m_rp += m;
  }

  void GetString() {
    char buffer[128];
    std::memset(buffer, 'q', sizeof buffer);
    const long r = m_device.GetString(buffer, sizeof buffer);
    if (m_rp >= m_def) {  // at the end: nothing read, buffer untouched
      EXPECT_EQ(r, 0);
      EXPECT_EQ(m_device.GetStatus(), SDERR_EOF);
      EXPECT_EQ(buffer[0], 'q');
      return;
    }
    if (Failed(r)) return;
    // The record outcomes of the in-memory reader: whole, cut at the end of the data, or
    // cut at the buffer (the CR must pass through the buffer too).
    const std::string rest = Plain(m_rp, m_def - m_rp);
    const std::size_t end = rest.find("\r\n");
    const std::size_t room = sizeof buffer - 1;
    if (end != std::string::npos && end + 1 <= room) {
      EXPECT_EQ(m_device.GetStatus(), SDERR_OK);
      EXPECT_EQ(r, static_cast<long>(end + 1));
      EXPECT_EQ(std::string(buffer), rest.substr(0, end));
      m_rp += static_cast<long>(end + 2);
    } else if (end == std::string::npos && rest.size() <= room) {
      EXPECT_EQ(m_device.GetStatus(), SDERR_EOF);
      EXPECT_EQ(std::string(buffer), rest);
      m_rp = m_def;
    } else {
      EXPECT_EQ(m_device.GetStatus(), SDERR_TRUNCATED);
      EXPECT_EQ(std::string(buffer), rest.substr(0, room));
      m_rp = end == std::string::npos ? m_def : m_rp + static_cast<long>(end + 2);
    }
    EXPECT_EQ(m_device.TellRead(), m_rp);
  }

  // Positions and size as the model has them.
  void ExpectPositions() {
    EXPECT_EQ(m_device.TellRead(), m_rp);
    EXPECT_EQ(m_device.TellWrite(), m_wp);
    EXPECT_EQ(m_device.GetMaxDefinedSerDev(), m_def);
  }

  long Defined() const { return m_def; }
  long WritePos() const { return m_wp; }

private:
  // A failed transfer: allowed only once a fault was injected, and then with the documented
  // result and status and no position moved.
  bool Failed(long r) {
    if (r != 0 || m_device.GetStatus() != SDERR_IO) return false;
    EXPECT_TRUE(m_inj.Injected()) << "a transfer failed without an injected fault";
    ExpectPositions();
    return true;
  }

  void Store(const std::string& data) {
    const std::string stored = m_enc ? Scrambled(data, static_cast<uint32_t>(m_wp)) : data;
    const std::size_t end = static_cast<std::size_t>(m_wp) + data.size();
    if (m_model.bytes.size() < end) m_model.bytes.resize(end, '\0');
    m_model.bytes.replace(static_cast<std::size_t>(m_wp), data.size(), stored);
    m_model.changed = true;
    m_wp = static_cast<long>(end);
    m_def = std::max(m_def, m_wp);
  }

  // The plain bytes a read at `pos` delivers.
  std::string Plain(long pos, long count) const {
    const std::string stored =
        m_model.bytes.substr(static_cast<std::size_t>(pos), static_cast<std::size_t>(count));
    return m_enc ? Scrambled(stored, static_cast<uint32_t>(pos)) : stored;
  }

  KorSerDev& m_device;
  SharedModel& m_model;
  FaultInjector& m_inj;
  long m_def = 0, m_wp = 0, m_rp = 0;
  int m_enc = 0;
};

const std::string& OldContent() {
  static const std::string old = "alpha\r\nbeta record\r\n" + Pattern(300, 3) + "\r\ngamma\r\n";
  return old;
}

// One run of the whole life of a buffered file device over `dir`/data.bin in `mode`.
void BufferedFileLife(FaultInjector& inj, const TempDir& dir, SDMODE mode) {
  const std::string path = dir.Path("data.bin");
  WriteFile(path, OldContent());
  std::string pathText = path;

  SharedModel shared;
  bool loaded = false;
  {
    ArmedScope armed(inj);
    KorBufferedFileSerDev dev(Mutable(pathText), mode);
    loaded = dev.GetStatus() == SDERR_OK;
    if (!loaded) {
      EXPECT_EQ(dev.GetStatus(), SDERR_IO);
      EXPECT_TRUE(inj.Injected()) << "opening failed without an injected fault";
    }
    const long def = dev.GetMaxDefinedSerDev();
    EXPECT_GE(def, 0);
    if (loaded) {
      EXPECT_EQ(def, mode == SDMODE_CREATE ? 0L : static_cast<long>(OldContent().size()));
    }
    // Whatever was loaded is the file's beginning.
    if (mode != SDMODE_CREATE) {
      shared.bytes = OldContent().substr(0, std::min<std::size_t>(def, OldContent().size()));
    }
    CheckedDevice d(dev, shared, inj);

    d.GetString();
    d.GetString();
    d.GetBlock(10);
    d.GetBlock(5000);
    d.SeekWrite(2);
    d.PutBlock("XY");
    d.SeekWriteToEnd();
    d.PutString("appended record");
    d.PutBlock(Pattern(3000, 11));
    d.SetEncoding(1);
    const long secretAt = d.WritePos();
    d.PutBlock("secret");
    d.SeekRead(secretAt);
    d.GetBlock(6);
    d.SetEncoding(0);
    d.SeekRead(0);
    d.GetString();
    d.ExpectPositions();
    {
      // A copy shares the block: its writes past the original's end are written back too.
      KorBufferedFileSerDev copy(dev);
      CheckedDevice c(copy, shared, inj);
      c.SeekWriteToEnd();
      c.PutString("from the copy");
      c.SeekRead(0);
      c.GetString();
      c.ExpectPositions();
    }
    d.PutBlock("tail");
    d.ExpectPositions();
  }  // the write-back

  EXPECT_EQ(inj.HeapBlocks(), 0);
  EXPECT_EQ(inj.MemoryBlocks(), 0);
  EXPECT_EQ(inj.OpenFiles(), 0);
  EXPECT_EQ(inj.LockedBlocks(), 0);
  EXPECT_LE(inj.Messages(), 1);

  const std::string now = ReadFile(path);
  const bool due = loaded && (mode == SDMODE_CREATE || shared.changed);
  if (inj.Messages() > 0) {
    EXPECT_TRUE(due);
    EXPECT_TRUE(inj.Injected());
    EXPECT_EQ(now, OldContent()) << "a failed write-back must leave the old file whole";
  } else if (due) {
    EXPECT_EQ(now, shared.bytes) << "the write-back must store the whole stream";
  } else {
    EXPECT_EQ(now, OldContent()) << "a device that was not written to leaves the file alone";
  }
  EXPECT_EQ(dir.Files(), std::vector<std::string>{"data.bin"}) << "no stray file beside it";
}

struct SweepCase {
  const char* name;
  SDMODE mode;
  FaultInjector::Mode fault;
};

TEST(SerdevFaultSweep, BufferedFileWholeLifeEveryStepFailing) {
  const SweepCase cases[] = {
      {"append, failing", SDMODE_APPEND, FaultInjector::kFail},
      {"append, short transfers", SDMODE_APPEND, FaultInjector::kShort},
      {"read, failing", SDMODE_READ, FaultInjector::kFail},
      {"create, failing", SDMODE_CREATE, FaultInjector::kFail},
      {"create, short transfers", SDMODE_CREATE, FaultInjector::kShort},
  };
  for (const SweepCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    FaultInjector injector;
    const long points = RunFaultSweep(
        injector, c.fault, [&](FaultInjector& inj) { BufferedFileLife(inj, dir, c.mode); });
    ASSERT_GT(points, 0) << "the sweep must end in a run without an injected fault";
    std::printf("[ sweep    ] buffered file, %s: %ld injection points\n", c.name, points);
    std::string key = std::string("points_") + c.name;
    for (char& ch : key)
      if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    ::testing::Test::RecordProperty(key, std::to_string(points));
  }
}

}  // namespace

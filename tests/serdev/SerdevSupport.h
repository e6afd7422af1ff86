// SerdevSupport.h - fixtures of the serialization device tests: a temporary folder, devices
// of every kind over a fresh store, and platform tables that fail or come up short on demand.
#ifndef KORUTIL_TESTS_SERDEVSUPPORT_H
#define KORUTIL_TESTS_SERDEVSUPPORT_H

#include <korutil/KorSerDev.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/PlatformFile.h"
#include "platform/PlatformMemory.h"
#include "platform/PlatformMessage.h"
#include "serdev/SerDevKey.h"
#include "support/ScopedOps.h"

namespace serdevtest {

// A folder of its own for one test, removed with everything in it afterwards.
class TempDir {
public:
  TempDir() {
    static std::atomic<int> counter{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "korserdev-" + std::to_string(counter++) + "-" +
                       std::to_string(reinterpret_cast<std::uintptr_t>(this) & 0xFFFFFF);
    if (info)
      name += std::string("-") + std::to_string(std::hash<std::string>()(info->name()) % 100000);
    m_dir = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(m_dir);
    std::filesystem::create_directories(m_dir);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string Path(const std::string& name) const { return (m_dir / name).string(); }
  // Names of the files in the folder, sorted.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_dir))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

private:
  std::filesystem::path m_dir;
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

// The stored (scrambled) form of `plain` lying at stream positions `start` onward.
inline std::string Scrambled(const std::string& plain, uint32_t start = 0) {
  std::string out = plain;
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<char>(out[i] ^ g_korSerDevKey[255 - ((start + i) & 0xFF)]);
  return out;
}

// A recognisable pattern without NUL bytes and without CR LF pairs (consecutive bytes differ by
// 31).
inline std::string Pattern(std::size_t n, unsigned seed = 7) {
  std::string s(n, 0);
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 31 + seed) % 251 + 1);
  return s;
}

inline char* Mutable(std::string& s) { return &s[0]; }

// ---- Devices of every kind --------------------------------------------------------------

enum class Kind { Mem, File, Handle, Buffered };

inline const char* KindName(Kind k) {
  switch (k) {
    case Kind::Mem:
      return "Mem";
    case Kind::File:
      return "File";
    case Kind::Handle:
      return "Handle";
    case Kind::Buffered:
      return "Buffered";
  }
  return "?";
}

// The memory devices read text records with the in-memory reader; the file device has its own.
inline bool InMemory(Kind k) { return k != Kind::File; }

const Kind kAllKinds[] = {Kind::Mem, Kind::File, Kind::Handle, Kind::Buffered};

// One empty, writable device of a kind, over a store of its own in `dir`.
class DeviceUnderTest {
public:
  DeviceUnderTest(Kind kind, const TempDir& dir, const std::string& name = "stream.bin",
                  long memCapacity = 1 << 16)
      : m_kind(kind),
        m_path(dir.Path(name)),
        m_mem(static_cast<std::size_t>(memCapacity) + 1, '\0') {
    switch (kind) {
      case Kind::Mem:
        m_device.reset(new KorMemSerDev(m_mem.data(), memCapacity, 0));
        break;
      case Kind::File:
        m_device.reset(new KorFileSerDev(Mutable(m_path), SDMODE_CREATE));
        break;
      case Kind::Handle:
        m_device.reset(new KorHandleSerDev());
        break;
      case Kind::Buffered:
        m_device.reset(new KorBufferedFileSerDev(Mutable(m_path), SDMODE_CREATE));
        break;
    }
  }

  KorSerDev* operator->() { return m_device.get(); }
  KorSerDev* get() { return m_device.get(); }
  Kind kind() const { return m_kind; }

  // A copy made with the copy constructor of the concrete class.
  std::unique_ptr<KorSerDev> Copy() {
    switch (m_kind) {
      case Kind::Mem:
        return std::unique_ptr<KorSerDev>(new KorMemSerDev(*static_cast<KorMemSerDev*>(get())));
      case Kind::File:
        return std::unique_ptr<KorSerDev>(new KorFileSerDev(*static_cast<KorFileSerDev*>(get())));
      case Kind::Handle:
        return std::unique_ptr<KorSerDev>(
            new KorHandleSerDev(*static_cast<KorHandleSerDev*>(get())));
      case Kind::Buffered:
        return std::unique_ptr<KorSerDev>(
            new KorBufferedFileSerDev(*static_cast<KorBufferedFileSerDev*>(get())));
    }
    return nullptr;
  }

  // Writes `bytes` with the given encoding and rewinds the read position to 0.
  void Fill(const std::string& bytes, int encoding) {
    m_device->SetEncoding(encoding);
    std::string copy = bytes;
    ASSERT_EQ(static_cast<long>(copy.size()),
              m_device->PutBlock(Mutable(copy), static_cast<long>(copy.size())));
    ASSERT_EQ(0, m_device->SeekRead(0));
  }

  void Destroy() { m_device.reset(); }

private:
  Kind m_kind;
  std::string m_path;
  std::vector<char> m_mem;
  std::unique_ptr<KorSerDev> m_device;
};

// ---- Replaceable platform operations ---------------------------------------------------

// File operations that count calls and fail on demand; everything else reaches the real files.
struct FileFaults {
  static FileFaults& Get() {
    static FileFaults f;
    return f;
  }
  int opens = 0, creates = 0, closes = 0, writes = 0, replaces = 0, removes = 0;
  bool failOpen = false;          // every open fails
  bool failCreateOpen = false;    // opens with KOR_OF_CREATE fail
  bool failCreateBeside = false;  // no new file can be made beside another
  bool failSeekEnd = false;       // seeks to the end fail
  int failSeeksAfter = -1;        // seeks to the start fail after this many succeeded (-1: never)
  long writeLimit = -1;           // each write stores at most this many bytes (-1: all)
  int shortenWrite = 0;           // this write (counting from 1) stores one byte less
  long readLimit = -1;            // each read delivers at most this many bytes (-1: all)
  bool failRead = false;          // every read fails
  bool failReplace = false;
};

class ScopedFileFaults {
public:
  ScopedFileFaults() : m_ops(KorPlatformFile()) {
    FileFaults::Get() = FileFaults();
    m_ops->open = Open;
    m_ops->seek = Seek;
    m_ops->read = Read;
    m_ops->write = Write;
    m_ops->close = Close;
    m_ops->replace = Replace;
    m_ops->remove = Remove;
    m_ops->createBeside = CreateBeside;
  }
  FileFaults* operator->() { return &FileFaults::Get(); }

private:
  static const KorFileOps& Real() { return KorPlatformFileDefault(); }
  static KorFile Open(const char* path, unsigned int flags) {
    FileFaults& f = FileFaults::Get();
    ++f.opens;
    if (flags & KOR_OF_CREATE) ++f.creates;
    if (f.failOpen || (f.failCreateOpen && (flags & KOR_OF_CREATE))) return KOR_FILE_NONE;
    return Real().open(path, flags);
  }
  static long Seek(KorFile file, long offset, int origin) {
    FileFaults& f = FileFaults::Get();
    if (origin == KOR_SEEK_END && f.failSeekEnd) return -1;
    if (origin == KOR_SEEK_BEGIN && f.failSeeksAfter >= 0 && f.failSeeksAfter-- == 0) {
      f.failSeeksAfter = 0;
      return -1;
    }
    return Real().seek(file, offset, origin);
  }
  static long Read(KorFile file, void* buffer, long count) {
    FileFaults& f = FileFaults::Get();
    if (f.failRead) return -1;
    if (f.readLimit >= 0 && count > f.readLimit) count = f.readLimit;
    return Real().read(file, buffer, count);
  }
  static long Write(KorFile file, const void* buffer, long count) {
    FileFaults& f = FileFaults::Get();
    ++f.writes;
    if (f.writeLimit >= 0 && count > f.writeLimit) count = f.writeLimit;
    if (f.writes == f.shortenWrite && count > 0) --count;
    return Real().write(file, buffer, count);
  }
  static void Close(KorFile file) {
    ++FileFaults::Get().closes;
    Real().close(file);
  }
  static int Replace(const char* from, const char* to) {
    FileFaults& f = FileFaults::Get();
    ++f.replaces;
    return f.failReplace ? 0 : Real().replace(from, to);
  }
  static int Remove(const char* path) {
    ++FileFaults::Get().removes;
    return Real().remove(path);
  }
  // Counted with the creating opens: both make a file.
  static KorFile CreateBeside(const char* target, char* name, unsigned size) {
    FileFaults& f = FileFaults::Get();
    ++f.creates;
    return f.failCreateBeside ? KOR_FILE_NONE : Real().createBeside(target, name, size);
  }

  ScopedOps<KorFileOps> m_ops;
};

// Memory operations that count calls and fail on demand.
struct MemoryFaults {
  static MemoryFaults& Get() {
    static MemoryFaults m;
    return m;
  }
  int allocates = 0, resizes = 0, releases = 0, locks = 0, unlocks = 0;
  std::size_t lastResize = 0;  // size asked by the last resize
  bool failAllocate = false, failResize = false, failLock = false;
};

class ScopedMemoryFaults {
public:
  ScopedMemoryFaults() : m_ops(KorPlatformMemory()) {
    MemoryFaults::Get() = MemoryFaults();
    m_ops->allocate = Allocate;
    m_ops->resize = Resize;
    m_ops->lock = Lock;
    m_ops->unlock = Unlock;
    m_ops->release = Release;
  }
  MemoryFaults* operator->() { return &MemoryFaults::Get(); }

private:
  static const KorMemoryOps& Real() { return KorPlatformMemoryDefault(); }
  static KorMemory Allocate(std::size_t size) {
    MemoryFaults& m = MemoryFaults::Get();
    ++m.allocates;
    return m.failAllocate ? nullptr : Real().allocate(size);
  }
  static KorMemory Resize(KorMemory block, std::size_t size) {
    MemoryFaults& m = MemoryFaults::Get();
    ++m.resizes;
    m.lastResize = size;
    return m.failResize ? nullptr : Real().resize(block, size);
  }
  static void* Lock(KorMemory block) {
    MemoryFaults& m = MemoryFaults::Get();
    if (m.failLock) return nullptr;
    ++m.locks;
    return Real().lock(block);
  }
  static void Unlock(KorMemory block) {
    ++MemoryFaults::Get().unlocks;
    Real().unlock(block);
  }
  static void Release(KorMemory block) {
    ++MemoryFaults::Get().releases;
    Real().release(block);
  }

  ScopedOps<KorMemoryOps> m_ops;
};

// Records the messages instead of showing them.
class MessageProbe {
public:
  MessageProbe() : m_ops(KorPlatformMessage()) {
    Count() = 0;
    Text().clear();
    Caption().clear();
    m_ops->showError = Show;
  }
  int count() const { return Count(); }
  std::string text() const { return Text(); }
  std::string caption() const { return Caption(); }

private:
  static int& Count() {
    static int n = 0;
    return n;
  }
  static std::string& Text() {
    static std::string s;
    return s;
  }
  static std::string& Caption() {
    static std::string s;
    return s;
  }
  static void Show(const char* text, const char* caption) {
    ++Count();
    Text() = text ? text : "";
    Caption() = caption ? caption : "";
  }

  ScopedOps<KorMessageOps> m_ops;
};

}  // namespace serdevtest

#endif

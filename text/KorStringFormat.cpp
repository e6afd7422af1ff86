// KorStringFormat.cpp - Printf through the process-wide scratch buffer, and its release.
//
// Every Printf of the process formats into one 32 KiB buffer under one lock, then copies
// the result into its string. Buffer and lock are created together at the first Printf
// (again after CleanUp); a small spin guard makes that creation happen exactly once when
// several threads make their first call at the same time.
#include <korutil/KorString.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "platform/PlatformLock.h"
#include "text/StringBlock.h"

char* KorString::m_pszStaticBuffer = 0;
KorLock* KorString::m_cs = 0;

namespace {

const int kScratchSize = 0x8000;
const int kLongestText = kScratchSize - 1;  // formatted texts are cut to this length

std::atomic_flag creating = ATOMIC_FLAG_INIT;

// Serialises creation and release of the scratch buffer and its lock.
class CreationGuard {
public:
  CreationGuard() {
    while (creating.test_and_set(std::memory_order_acquire)) KorPlatformYield();
  }
  ~CreationGuard() { creating.clear(std::memory_order_release); }
  CreationGuard(const CreationGuard&) = delete;
  CreationGuard& operator=(const CreationGuard&) = delete;
};

}  // namespace

int KorString::OpenScratch() {
  if (__atomic_load_n(&m_pszStaticBuffer, __ATOMIC_ACQUIRE)) return 1;
  CreationGuard guard;
  if (__atomic_load_n(&m_pszStaticBuffer, __ATOMIC_RELAXED)) return 1;
  if (!m_cs) m_cs = KorPlatformLock().create();
  if (!m_cs) return 0;
  char* buffer = static_cast<char*>(KorPlatformHeap().allocate(kScratchSize));
  if (!buffer) return 0;  // the lock stays; a later Printf tries the buffer again
  // Published last: a thread that sees the buffer also sees the lock.
  __atomic_store_n(&m_pszStaticBuffer, buffer, __ATOMIC_RELEASE);
  return 1;
}

int KorString::FormatV(bool fromResource, const char* format, unsigned int id, HINSTANCE instance,
                       va_list args) {
  // Once the buffer exists (every call but the first), no call to find that out.
  if (__atomic_load_n(&m_pszStaticBuffer, __ATOMIC_ACQUIRE) || OpenScratch()) {
    const KorLockOps& lock = KorPlatformLock();  // one table read for enter and leave
    KorLock* const cs = m_cs;
    lock.enter(cs);
    char* const scratch = m_pszStaticBuffer;
    const char* text = fromResource ? KorUtilString(instance, id & 0xFFFF) : format;
    int result = text ? std::vsnprintf(scratch, kScratchSize, text, args) : 0;
    if (result < 0 || !text)
      scratch[0] = 0;
    else if (result > kLongestText)
      result = kLongestText;  // vsnprintf cut the text at the end of the buffer
    // The text ends at its first zero, which a %c of 0 may put before `result`. The scratch
    // buffer is never this string's block, so the text is set without SetText's checks.
    const std::size_t length = std::strlen(scratch);
    Splice(scratch, static_cast<unsigned long>(length), 0, 0);
    lock.leave(cs);
    return result;
  }

  // Without scratch buffer the text is formatted into a block of its own size. The
  // arguments may point into this string, so its text is replaced only afterwards.
  const char* text = fromResource ? KorUtilString(instance, id & 0xFFFF) : format;
  if (!text) {
    Alloc(0, 0, 1);
    return 0;
  }
  va_list measure;
  va_copy(measure, args);
  int result = std::vsnprintf(0, 0, text, measure);
  va_end(measure);
  if (result <= 0) {
    Alloc(0, 0, 1);
    return result;
  }
  if (result > kLongestText) result = kLongestText;
  char* buffer =
      static_cast<char*>(KorPlatformHeap().allocate(static_cast<std::size_t>(result) + 1));
  if (!buffer) {
    Alloc(0, 0, 1);
    return -1;  // nothing could be formatted: reported like a formatting error
  }
  std::vsnprintf(buffer, static_cast<std::size_t>(result) + 1, text, args);
  SetText(buffer);
  KorPlatformHeap().release(buffer);
  return result;
}

int KorString::Printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int result = FormatV(false, format, 0, 0, args);
  va_end(args);
  return result;
}

int KorString::Printf(unsigned int id, HINSTANCE instance, ...) {
  va_list args;
  va_start(args, instance);
  const int result = FormatV(true, 0, id, instance, args);
  va_end(args);
  return result;
}

void KorString::CleanUp() {
  CreationGuard guard;
  char* buffer = __atomic_load_n(&m_pszStaticBuffer, __ATOMIC_RELAXED);
  if (buffer) {
    KorPlatformLock().enter(m_cs);
    __atomic_store_n(&m_pszStaticBuffer, static_cast<char*>(0), __ATOMIC_RELEASE);
    KorPlatformHeap().release(buffer);
    KorPlatformLock().leave(m_cs);
  }
  // A lock may exist without buffer when the buffer could not be allocated.
  if (m_cs) {
    KorPlatformLock().destroy(m_cs);
    m_cs = 0;
  }
}

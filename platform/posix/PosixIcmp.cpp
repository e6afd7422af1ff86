// PosixIcmp.cpp - the ICMP helper library's counterpart on Linux: the ping socket.
//
// A ping socket (SOCK_DGRAM with IPPROTO_ICMP) sends echo requests without privilege where
// net.ipv4.ping_group_range admits the process. The "library" loads only where such a
// socket can be opened; elsewhere it counts as missing, as ICMP.DLL would on Windows.
#include "platform/PlatformIcmp.h"

#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <new>

#include "platform/PlatformHeap.h"

struct KorIcmpLibrary {
  int unused;
};

namespace {

KorIcmpLibrary theLibrary = {0};
std::atomic<uint16_t> nextSequence{1};

// What the reply buffer receives for one reply: a short record, then the echoed data.
struct ReplyRecord {
  uint32_t address;    // sender, network order in memory
  uint32_t status;     // 0: success
  uint32_t roundTrip;  // milliseconds
  uint16_t dataSize;
  uint16_t reserved;
};

int OpenPingSocket() { return socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP); }

int HandleToFd(KorIcmpHandle handle) {
  intptr_t value = reinterpret_cast<intptr_t>(handle);
  return value < 0 || value > 0x7FFFFFFF ? -1 : static_cast<int>(value);
}

uint64_t NowMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

KorIcmpHandle KORUTIL_WINAPI CreateFile() {
  int fd = OpenPingSocket();
  if (fd < 0) return KOR_ICMP_INVALID_HANDLE;
  return reinterpret_cast<KorIcmpHandle>(static_cast<intptr_t>(fd));
}

int KORUTIL_WINAPI CloseHandle(KorIcmpHandle handle) {
  int fd = HandleToFd(handle);
  return fd >= 0 && close(fd) == 0 ? 1 : 0;
}

uint32_t KORUTIL_WINAPI SendEcho(KorIcmpHandle handle, uint32_t address, void* data, uint16_t size,
                                 KorIcmpOptions* options, void* reply, uint32_t replySize,
                                 uint32_t timeout) {
  int fd = HandleToFd(handle);
  if (fd < 0 || (size && !data) || !reply || replySize < sizeof(ReplyRecord) + size + 8u) return 0;
  if (options && options->ttl) {
    int ttl = options->ttl;
    setsockopt(fd, IPPROTO_IP, IP_TTL, &ttl, sizeof ttl);
  }

  // Echo request: type 8, code 0; the kernel fills in the identifier and the checksum.
  unsigned char* packet = static_cast<unsigned char*>(KorPlatformHeap().allocate(8u + size));
  if (!packet) return 0;
  uint16_t sequence = nextSequence.fetch_add(1);
  std::memset(packet, 0, 8);
  packet[0] = 8;
  packet[6] = static_cast<unsigned char>(sequence >> 8);
  packet[7] = static_cast<unsigned char>(sequence);
  if (size) std::memcpy(packet + 8, data, size);

  sockaddr_in to;
  std::memset(&to, 0, sizeof to);
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = address;
  uint64_t start = NowMs();
  ssize_t sent =
      sendto(fd, packet, 8u + size, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&to), sizeof to);
  if (sent != static_cast<ssize_t>(8u + size)) {
    KorPlatformHeap().release(packet);
    return 0;
  }

  // Wait for the reply carrying our sequence number; the kernel passes only replies to
  // this socket's identifier, without the IP header.
  unsigned char* answer = reinterpret_cast<unsigned char*>(reply) + sizeof(ReplyRecord);
  size_t room = replySize - sizeof(ReplyRecord);
  uint32_t count = 0;
  for (;;) {
    uint64_t elapsed = NowMs() - start;
    if (elapsed >= timeout) break;
    pollfd wait = {fd, POLLIN, 0};
    int ready = poll(&wait, 1, static_cast<int>(timeout - elapsed));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    sockaddr_in from;
    socklen_t fromLength = sizeof from;
    ssize_t got =
        recvfrom(fd, answer, room, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (got < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
      break;
    }
    if (got < 8 || answer[0] != 0 || answer[6] != packet[6] || answer[7] != packet[7]) continue;
    ReplyRecord record;
    record.address = from.sin_addr.s_addr;
    record.status = 0;
    record.roundTrip = static_cast<uint32_t>(NowMs() - start);
    record.dataSize = static_cast<uint16_t>(got - 8);
    record.reserved = 0;
    std::memmove(answer, answer + 8, static_cast<size_t>(got - 8));  // the echoed data
    std::memcpy(reply, &record, sizeof record);
    count = 1;
    break;
  }
  KorPlatformHeap().release(packet);
  return count;
}

KorIcmpLibrary* Load() {
  int probe = OpenPingSocket();
  if (probe < 0) return nullptr;
  close(probe);
  return &theLibrary;
}

KorIcmpProc Find(KorIcmpLibrary* library, const char* name) {
  if (!library || !name) return nullptr;
  if (std::strcmp(name, "IcmpCreateFile") == 0) return reinterpret_cast<KorIcmpProc>(CreateFile);
  if (std::strcmp(name, "IcmpCloseHandle") == 0) return reinterpret_cast<KorIcmpProc>(CloseHandle);
  if (std::strcmp(name, "IcmpSendEcho") == 0) return reinterpret_cast<KorIcmpProc>(SendEcho);
  return nullptr;
}

void Unload(KorIcmpLibrary* /*library*/) {}

const KorIcmpOps kDefault = {Load, Find, Unload};
KorIcmpOps current = kDefault;

}  // namespace

KorIcmpOps& KorPlatformIcmp() { return current; }
const KorIcmpOps& KorPlatformIcmpDefault() { return kDefault; }

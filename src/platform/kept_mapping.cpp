#include "platform/kept_mapping.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>

namespace ona::platform {
namespace {

// A slot's life: claimed by mapKept, mapped once the lease is held and the mapping made;
// on the lease's signal, copied (or, while the mapping was being made, given up, and the
// file then read instead); closing while the mapping goes.
enum State : int { kFree, kClaimed, kMapped, kCopying, kCopied, kGivenUp, kClosing };

struct Slot {
  std::atomic<int> state{kFree};
  std::atomic<int> fd{-1};  // a descriptor of the slot's own, which holds the lease
  std::atomic<char*> address{nullptr};
  std::atomic<std::size_t> size{0};
};

// A program keeps a few files mapped at once; past these it reads the others.
constexpr std::size_t kSlots = 64;
std::array<Slot, kSlots> slots;

int leaseSignal() { return SIGRTMIN + 3; }

// Copies a mapped slot into memory of its own at the same address and lets the lease go.
// Async-signal-safe: system calls and memcpy only. The lease still holds while the bytes
// are copied, so no other program has changed them.
void copySlot(Slot& slot) {
  int expected = kMapped;
  if (!slot.state.compare_exchange_strong(expected, kCopying)) return;
  char* const address = slot.address.load();
  const std::size_t size = slot.size.load();
  const int fd = slot.fd.load();
  void* copy = ::mmap(nullptr, size, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  if (copy != MAP_FAILED) {
    // A program stopped for longer than the system waits for a lease to be let go finds
    // the file truncated already: only what is left of it can be read, the rest stays 0.
    std::size_t readable = size;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && static_cast<std::size_t>(info.st_size) < size) {
      readable = static_cast<std::size_t>(info.st_size);
    }
    std::memcpy(copy, address, readable);
    ::mprotect(copy, size, PROT_READ);
    ::mremap(copy, size, size, MREMAP_MAYMOVE | MREMAP_FIXED, address);
  }
  ::fcntl(fd, F_SETLEASE, F_UNLCK);
  slot.state.store(kCopied);
}

void onLeaseBreak(int /*signal*/, siginfo_t* info, void* /*context*/) {
  const int saved = errno;
  for (Slot& slot : slots) {
    if (slot.fd.load() != info->si_fd) continue;
    int expected = kClaimed;
    if (slot.state.compare_exchange_strong(expected, kGivenUp)) {
      ::fcntl(info->si_fd, F_SETLEASE, F_UNLCK);
      continue;
    }
    copySlot(slot);
  }
  errno = saved;
}

bool handlerInstalled() {
  static const bool installed = [] {
    struct sigaction action {};
    action.sa_sigaction = onLeaseBreak;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    return ::sigaction(leaseSignal(), &action, nullptr) == 0;
  }();
  return installed;
}

Slot* claimSlot() {
  for (Slot& slot : slots) {
    int expected = kFree;
    if (slot.state.compare_exchange_strong(expected, kClaimed)) return &slot;
  }
  return nullptr;
}

void releaseSlot(Slot& slot) {
  const int fd = slot.fd.exchange(-1);
  if (fd >= 0) ::close(fd);  // and the lease with it
  slot.address.store(nullptr);
  slot.size.store(0);
  slot.state.store(kFree);
}

}  // namespace

std::unique_ptr<KeptMapping> mapKept(int fd) {
  if (!handlerInstalled()) return nullptr;
  Slot* const slot = claimSlot();
  if (slot == nullptr) return nullptr;
  // A descriptor of the slot's own: the lease is the open file's, and lasts while the
  // mapping does, whenever the caller closes its own.
  const int kept = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (kept < 0) {
    slot->state.store(kFree);
    return nullptr;
  }
  slot->fd.store(kept);
  struct stat info {};
  if (::fcntl(kept, F_SETSIG, leaseSignal()) != 0 || ::fcntl(kept, F_SETLEASE, F_RDLCK) != 0 ||
      ::fstat(kept, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) {
    releaseSlot(*slot);
    return nullptr;
  }
  // Under the lease the size holds: the whole file, its pages mapped in one call.
  const auto size = static_cast<std::size_t>(info.st_size);
  void* const address = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, kept, 0);
  if (address == MAP_FAILED) {
    releaseSlot(*slot);
    return nullptr;
  }
  slot->address.store(static_cast<char*>(address));
  slot->size.store(size);
  int expected = kClaimed;
  if (!slot->state.compare_exchange_strong(expected, kMapped)) {
    // The lease was broken while the mapping was made, and let go: the file may be
    // changing now, so it is read instead.
    ::munmap(address, size);
    releaseSlot(*slot);
    return nullptr;
  }
  return std::make_unique<KeptMapping>(static_cast<std::size_t>(slot - slots.data()));
}

KeptMapping::~KeptMapping() {
  Slot& slot = slots[slot_];
  for (;;) {
    int state = slot.state.load();
    // A copy under way on another thread is let finish first.
    if (state == kCopying) continue;
    if (slot.state.compare_exchange_strong(state, kClosing)) break;
  }
  ::munmap(slot.address.load(), slot.size.load());
  releaseSlot(slot);
}

std::string_view KeptMapping::bytes() const {
  const Slot& slot = slots[slot_];
  return {slot.address.load(), slot.size.load()};
}

bool KeptMapping::copied() const { return slots[slot_].state.load() == kCopied; }

void copyKeptMappings() {
  for (Slot& slot : slots) copySlot(slot);
}

}  // namespace ona::platform

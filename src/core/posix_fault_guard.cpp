// The SIGBUS guard of mapped files. A signal handler belongs to the whole
// process and is given nothing of the run that set it up, and any thread may
// fault on any mapping; so the handler and the table of ranges it consults
// are the one piece of mutable state at namespace scope in the libraries
// (tests/check_no_globals.sh lets this one object through). Everything in
// the table that the handler reads is a lock-free atomic or written once
// before the handler is installed, and the handler makes no call that is
// not safe in a signal handler.
#include "core/posix_fault_guard.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>

namespace velk {

namespace {

constexpr int kSlots = 64;

// A slot's tag: the low two bits say free, being written, or in use; the
// bits above count the slot's changes, so that the handler can tell a range
// it read whole from one that was replaced while it read it.
constexpr uintptr_t kFree = 0;
constexpr uintptr_t kWriting = 1;
constexpr uintptr_t kInUse = 2;
constexpr uintptr_t kStateBits = 3;
constexpr uintptr_t kStep = 4;

struct Slot {
    std::atomic<uintptr_t> tag{0};
    std::atomic<uintptr_t> begin{0};
    std::atomic<uintptr_t> end{0};
    std::atomic<bool> faulted{false};
};

static_assert(std::atomic<uintptr_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

struct FaultGuard {
    std::once_flag installation;
    // False until the handler is installed, and again once it has handed
    // the signal back to the earlier action.
    std::atomic<bool> active{false};
    // Set before the handler is installed.
    struct sigaction previous {};
    uintptr_t pageSize = 0;
    Slot slots[kSlots];
};

constinit FaultGuard faultGuard;

// The slot whose range holds `at`, or null.
Slot* SlotHolding(uintptr_t at) {
    for (Slot& slot : faultGuard.slots) {
        const uintptr_t tag = slot.tag.load(std::memory_order_acquire);
        if ((tag & kStateBits) != kInUse) continue;
        const uintptr_t begin = slot.begin.load(std::memory_order_relaxed);
        const uintptr_t end = slot.end.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (slot.tag.load(std::memory_order_relaxed) != tag) continue;
        if (at >= begin && at < end) return &slot;
    }
    return nullptr;
}

void OnSigbus(int, siginfo_t* info, void*) {
    const int savedErrno = errno;
    // A positive code: a fault of this thread's own access (a signal sent
    // by kill or raise has none).
    if (info->si_code > 0) {
        const uintptr_t at = reinterpret_cast<uintptr_t>(info->si_addr);
        if (Slot* slot = SlotHolding(at)) {
            // The page past the file's new end reads as zeros from now on;
            // the access is retried when the handler returns.
            void* page = reinterpret_cast<void*>(at & ~(faultGuard.pageSize - 1));
            if (::mmap(page, faultGuard.pageSize, PROT_READ, MAP_FIXED | MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) !=
                MAP_FAILED) {
                slot->faulted.store(true, std::memory_order_release);
                errno = savedErrno;
                return;
            }
        }
    }
    // Not a vanished page of a guarded range: the signal is taken as it
    // would have been without this handler. The earlier action comes back;
    // a fault recurs as the access is retried, a signal sent is sent again
    // (and held until this handler returns).
    faultGuard.active.store(false, std::memory_order_relaxed);
    ::sigaction(SIGBUS, &faultGuard.previous, nullptr);
    if (info->si_code <= 0) ::raise(SIGBUS);
    errno = savedErrno;
}

void Install() {
    faultGuard.pageSize = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    if (::sigaction(SIGBUS, nullptr, &faultGuard.previous) != 0) return;
    struct sigaction action {};
    action.sa_sigaction = OnSigbus;
    action.sa_flags = SA_SIGINFO | SA_RESTART | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    if (::sigaction(SIGBUS, &action, nullptr) == 0) faultGuard.active.store(true, std::memory_order_release);
}

}  // namespace

int GuardMappedRange(const void* begin, size_t size) {
    std::call_once(faultGuard.installation, Install);
    if (!faultGuard.active.load(std::memory_order_acquire)) return -1;
    const uintptr_t from = reinterpret_cast<uintptr_t>(begin);
    for (int i = 0; i < kSlots; ++i) {
        Slot& slot = faultGuard.slots[i];
        uintptr_t tag = slot.tag.load(std::memory_order_relaxed);
        if ((tag & kStateBits) != kFree ||
            !slot.tag.compare_exchange_strong(tag, tag + kWriting, std::memory_order_acq_rel))
            continue;
        std::atomic_thread_fence(std::memory_order_release);
        slot.begin.store(from, std::memory_order_relaxed);
        slot.end.store(from + size, std::memory_order_relaxed);
        slot.faulted.store(false, std::memory_order_relaxed);
        slot.tag.store(tag + kStep + kInUse, std::memory_order_release);
        return i;
    }
    return -1;
}

bool MappedRangeFaulted(int slot) {
    return faultGuard.slots[slot].faulted.load(std::memory_order_acquire);
}

void ReleaseMappedRange(int slot) {
    std::atomic<uintptr_t>& tag = faultGuard.slots[slot].tag;
    tag.store((tag.load(std::memory_order_relaxed) & ~kStateBits) + kStep, std::memory_order_release);
}

}  // namespace velk

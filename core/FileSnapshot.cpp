#include "core/FileSnapshot.h"

#include "core/Errors.h"
#include "core/HugeBlocks.h"

#if defined(__linux__)
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#endif

namespace gw {

#if defined(__linux__)

namespace {

// One mapped file. The lease's descriptor is set last and taken first: the lease-break handler
// acts only on a slot whose descriptor it can take.
struct TSlot {
    std::atomic<int> fd{-1};
    std::atomic<uint8_t*> base{nullptr};  // set after fileSpan, cleared before the unmapping
    size_t fileSpan = 0;                  // the page-rounded part that maps the file
    bool used = false;  // touched by the owning thread only, with the signal blocked
};

constexpr int kSlots = 8;
TSlot slots[kSlots];
int leaseSignal = 0;
std::atomic<bool> readFailed{false};
struct sigaction previousBusAction {};

// Puts a copy of the file's bytes in place of the file's pages and lets the writer go on.
// Runs in the signal handler: system calls and memcpy only.
void Detach(TSlot& s) {
    const int fd = s.fd.exchange(-1);
    if (fd < 0)
        return;
    uint8_t* base = s.base.load();
    void* copy =
        ::mmap(nullptr, s.fileSpan, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (copy != MAP_FAILED) {
        std::memcpy(copy, base, s.fileSpan);
        // Moves the copy over the mapping in one step: a reader sees the old bytes throughout.
        if (::mremap(copy, s.fileSpan, s.fileSpan, MREMAP_MAYMOVE | MREMAP_FIXED, base) ==
            MAP_FAILED)
            ::munmap(copy, s.fileSpan);
    }
    // Without memory for the copy the writer is let go all the same: holding it off would
    // only delay the change by the system's lease-break time.
    ::fcntl(fd, F_SETLEASE, F_UNLCK);
    ::close(fd);
}

void OnLeaseBreak(int, siginfo_t* info, void*) {
    const int savedErrno = errno;
    for (TSlot& s : slots)
        if (s.fd.load() == info->si_fd)
            Detach(s);
    errno = savedErrno;
}

// A page of a mapped file that cannot be read any more (its storage failed or was removed)
// faults with SIGBUS. Such a page becomes zero bytes and the failure is reported at the end of
// the action; any other SIGBUS goes to the handler that was there before.
void OnBusError(int sig, siginfo_t* info, void* context) {
    const auto addr = reinterpret_cast<uintptr_t>(info->si_addr);
    const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    for (TSlot& s : slots) {
        const auto base = reinterpret_cast<uintptr_t>(s.base.load());
        if (base == 0 || addr < base || addr - base >= s.fileSpan)
            continue;
        void* at = reinterpret_cast<void*>(addr & ~(page - 1));
        if (::mmap(at, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1,
                   0) != MAP_FAILED) {
            readFailed = true;
            return;  // the read is made again, now of zero bytes
        }
    }
    if (previousBusAction.sa_flags & SA_SIGINFO) {
        previousBusAction.sa_sigaction(sig, info, context);
    } else if (previousBusAction.sa_handler != SIG_DFL && previousBusAction.sa_handler != SIG_IGN) {
        previousBusAction.sa_handler(sig);
    } else {
        // The fault comes again on return, now with the default action.
        ::signal(SIGBUS, SIG_DFL);
    }
}

bool InstallHandler() {
    static const bool installed = [] {
        leaseSignal = SIGRTMIN + 4;
        struct sigaction sa {};
        sa.sa_sigaction = OnLeaseBreak;
        sa.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&sa.sa_mask);
        if (leaseSignal > SIGRTMAX || ::sigaction(leaseSignal, &sa, nullptr) != 0)
            return false;
        struct sigaction bus {};
        bus.sa_sigaction = OnBusError;
        bus.sa_flags = SA_SIGINFO;
        sigemptyset(&bus.sa_mask);
        return ::sigaction(SIGBUS, &bus, &previousBusAction) == 0;
    }();
    return installed;
}

// Keeps the lease-break handler off this thread while the slots change.
class TSignalBlock {
  public:
    TSignalBlock() {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, leaseSignal);
        ::pthread_sigmask(SIG_BLOCK, &set, &old_);
    }
    ~TSignalBlock() { ::pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
    TSignalBlock(const TSignalBlock&) = delete;
    TSignalBlock& operator=(const TSignalBlock&) = delete;

  private:
    sigset_t old_;
};

size_t PageRound(size_t n) {
    const auto page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    return (n + page - 1) / page * page;
}

TFileSnapshot MapFile(int fd, size_t fileSize, size_t minLength, bool lease) {
    if (fileSize == 0 || !InstallHandler())
        return {};
    TSignalBlock block;
    int slot = 0;
    while (slot < kSlots && slots[slot].used)
        ++slot;
    if (slot == kSlots)
        return {};
    // The lease belongs to a descriptor of our own, which lives as long as the mapping. The
    // break signal goes to this thread.
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0)
        return {};
    const f_owner_ex owner{F_OWNER_TID, static_cast<pid_t>(::syscall(SYS_gettid))};
    struct stat st {};
    if (lease &&
        (::fcntl(own, F_SETSIG, leaseSignal) != 0 || ::fcntl(own, F_SETOWN_EX, &owner) != 0 ||
         ::fcntl(own, F_SETLEASE, F_RDLCK) != 0)) {
        ::close(own);
        return {};
    }
    // Under the lease the file cannot change any more: its size now is the size it keeps.
    auto giveUp = [&] {
        ::fcntl(own, F_SETLEASE, F_UNLCK);
        ::close(own);
        return TFileSnapshot{};
    };
    if (::fstat(own, &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<uint64_t>(st.st_size) != fileSize)
        return giveUp();
    const size_t fileSpan = PageRound(fileSize);
    const size_t length = std::max(fileSpan, PageRound(minLength));
    // Zero bytes behind the file come from an anonymous reservation the file is mapped over.
    // The reservation starts on a huge-page boundary, as the system places a file mapped on its
    // own: the file's cached pages then come in large blocks, one fault for many pages, where
    // an unaligned start takes several times as long to read the file through.
    auto* base = static_cast<uint8_t*>(MapAlignedMemory(length));
    if (!base)
        return giveUp();
    if (::mmap(base, fileSpan, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_FIXED, own, 0) ==
        MAP_FAILED) {
        ::munmap(base, length);
        return giveUp();
    }
    TSlot& s = slots[slot];
    s.fileSpan = fileSpan;
    s.base = base;
    s.used = true;
    s.fd.store(own);
    return {base, length, slot};
}

}  // namespace

TFileSnapshot MapFileSnapshot(int fd, size_t fileSize, size_t minLength) {
    return MapFile(fd, fileSize, minLength, true);
}

TFileSnapshot detail::MapFileUnleased(int fd, size_t fileSize, size_t minLength) {
    return MapFile(fd, fileSize, minLength, false);
}

void CheckSnapshotsReadable() {
    if (readFailed.exchange(false))
        throw FileError(
            "A loaded file could no longer be read from its storage (removed or failing); the "
            "bytes that could not be read were taken as zero bytes. Open the file again.");
}

void UnmapFileSnapshot(uint8_t* data, size_t length, int slot) noexcept {
    {
        TSignalBlock block;
        TSlot& s = slots[slot];
        const int fd = s.fd.exchange(-1);
        if (fd >= 0) {
            ::fcntl(fd, F_SETLEASE, F_UNLCK);
            ::close(fd);
        }
        s.base = nullptr;
        s.used = false;
    }
    ::munmap(data, length);
}

#else

TFileSnapshot MapFileSnapshot(int, size_t, size_t) {
    return {};
}

TFileSnapshot detail::MapFileUnleased(int, size_t, size_t) {
    return {};
}

void UnmapFileSnapshot(uint8_t*, size_t, int) noexcept {}

void CheckSnapshotsReadable() {}

#endif

std::string ActionErrorText(std::string_view errorText) {
    try {
        CheckSnapshotsReadable();
    } catch (const FileError& e) {
        return e.what();
    }
    return std::string(errorText);
}

}  // namespace gw

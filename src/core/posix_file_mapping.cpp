// Source files mapped instead of read: the pages come from the page cache as
// they are first touched, where reading would copy the file into fresh
// memory, each page of it a fault of its own.
#include "core/posix_file_mapping.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <new>

#include "core/posix_fault_guard.h"

namespace velk {

namespace {

bool SameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

class PosixFileMapping final : public FileMapping {
public:
    PosixFileMapping(char* base, size_t reserved, int fd, int slot, const struct stat& st)
        : base_(base), reserved_(reserved), fd_(fd), slot_(slot), size_(st.st_size), modified_(st.st_mtim) {}
    ~PosixFileMapping() override {
        ReleaseMappedRange(slot_);
        ::munmap(base_, reserved_);
        ::close(fd_);
    }
    PosixFileMapping(const PosixFileMapping&) = delete;
    PosixFileMapping& operator=(const PosixFileMapping&) = delete;

    const char* data() const override { return base_; }
    size_t size() const override { return static_cast<size_t>(size_); }
    // A file written in place shows its new bytes through the mapping; one
    // that shrank shows zeros past its new end (the guard's pages).
    bool Changed() const override {
        if (MappedRangeFaulted(slot_)) return true;
        struct stat now {};
        if (::fstat(fd_, &now) != 0) return true;
        return now.st_size != size_ || !SameTime(now.st_mtim, modified_);
    }

private:
    char* base_;
    size_t reserved_;
    int fd_;
    int slot_;
    off_t size_;
    struct timespec modified_;
};

}  // namespace

std::unique_ptr<FileMapping> MapFile(int fd, const struct stat& st) {
    if (st.st_size <= 0) return nullptr;
    const size_t size = static_cast<size_t>(st.st_size);
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    const size_t filePages = (size + page - 1) / page * page;
    // The file is placed at the start of a reservation one page longer, so
    // that the byte after its last one reads as 0 also when the file fills
    // its last page.
    const size_t reserved = filePages + page;
    void* base = ::mmap(nullptr, reserved, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) return nullptr;
    const int kept = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    int slot = -1;
    if (kept >= 0 && ::mmap(base, size, PROT_READ, MAP_PRIVATE | MAP_FIXED, fd, 0) != MAP_FAILED)
        slot = GuardMappedRange(base, filePages);
    PosixFileMapping* mapping = nullptr;
    if (slot >= 0) mapping = new (std::nothrow) PosixFileMapping(static_cast<char*>(base), reserved, kept, slot, st);
    if (!mapping) {
        if (slot >= 0) ReleaseMappedRange(slot);
        ::munmap(base, reserved);
        if (kept >= 0) ::close(kept);
        return nullptr;
    }
    return std::unique_ptr<FileMapping>(mapping);
}

}  // namespace velk

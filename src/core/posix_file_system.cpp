// The host's files through POSIX calls. Large sources are mapped where the
// file system was asked to (core/posix_file_mapping.h). Output goes to a
// temporary file beside the target, which replaces the target only once it
// is complete, so that a full disk or an interrupted run never leaves a
// truncated file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "core/file_system.h"
#include "core/out_stream.h"
#include "core/posix_file_mapping.h"

namespace velk {

namespace {

class PosixInputFile : public InputFile {
public:
    // `mappable`: the file may be mapped (a regular file, the file system
    // asked to map sources).
    PosixInputFile(int fd, const struct stat& st, bool mappable) : fd_(fd), st_(st), mappable_(mappable) {}
    ~PosixInputFile() override { ::close(fd_); }
    size_t Read(char* data, size_t size) override {
        for (;;) {
            ssize_t n = ::read(fd_, data, size);
            if (n >= 0) return static_cast<size_t>(n);
            if (errno != EINTR) return 0;
        }
    }
    std::optional<uint64_t> RegularSize() const override {
        if (!S_ISREG(st_.st_mode)) return std::nullopt;
        return static_cast<uint64_t>(st_.st_size);
    }
    // Only a file as large as kMapThreshold is worth the calls a mapping
    // takes.
    std::unique_ptr<FileMapping> Map() override {
        if (!mappable_ || static_cast<uint64_t>(st_.st_size) < RealFileSystem::kMapThreshold) return nullptr;
        return MapFile(fd_, st_);
    }

private:
    int fd_;
    struct stat st_;
    bool mappable_;
};

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Writes through a descriptor; a failed write is remembered.
class DescriptorOutputFile : public OutputFile {
public:
    explicit DescriptorOutputFile(int fd) : fd_(fd) {}
    bool Write(const char* data, size_t size) override {
        if (fd_ < 0 || !WriteAll(fd_, data, size)) failed_ = true;
        return !failed_;
    }

protected:
    // Closes the descriptor once; false when anything failed.
    bool CloseDescriptor() {
        if (fd_ >= 0 && ::close(fd_) != 0) failed_ = true;
        fd_ = -1;
        return !failed_;
    }
    int fd_;
    bool failed_ = false;
};

// Writes straight into the named file (devices, FIFOs, or where no
// temporary file can be made beside the target).
class DirectOutputFile : public DescriptorOutputFile {
public:
    using DescriptorOutputFile::DescriptorOutputFile;
    ~DirectOutputFile() override { CloseDescriptor(); }
    bool Close() override { return CloseDescriptor(); }
};

// Writes into `temp`, which is renamed to `target` on a successful Close and
// removed otherwise (also when the file is dropped without Close).
class ReplacingOutputFile : public DescriptorOutputFile {
public:
    ReplacingOutputFile(int fd, std::string temp, std::string target)
        : DescriptorOutputFile(fd), temp_(std::move(temp)), target_(std::move(target)) {}
    ~ReplacingOutputFile() override {
        if (fd_ >= 0) {
            CloseDescriptor();
            ::unlink(temp_.c_str());
        }
    }
    bool Close() override {
        if (fd_ < 0) return !failed_;
        if (CloseDescriptor()) Replace();
        if (failed_) ::unlink(temp_.c_str());
        return !failed_;
    }

private:
    // The complete file takes the target's name. Renaming it over an
    // existing file would make ext4 write its data out at once (a guard for
    // programs that replace files without fsync), a tenth of a millisecond
    // for every file of every run: the old file is moved aside under a
    // hidden name first, so that the new one takes a free name, and the old
    // one is removed after, or put back when the new one cannot take its
    // name.
    void Replace() {
        const std::string aside = temp_ + "~";
        const bool moved = ::rename(target_.c_str(), aside.c_str()) == 0;
        if (::rename(temp_.c_str(), target_.c_str()) != 0) {
            failed_ = true;
            if (moved) ::rename(aside.c_str(), target_.c_str());
        } else if (moved) {
            ::unlink(aside.c_str());
        }
    }

    std::string temp_;
    std::string target_;
};

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

std::string DirectoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "";
    return path.substr(0, slash + 1);
}

// Follows symbolic links to the file that is to be replaced. Empty when the
// chain leads through /dev or /proc (standard output, a descriptor), or ends
// nowhere: such names are written directly.
std::string ReplaceableTarget(const std::string& name) {
    std::string path = name;
    for (int hop = 0; hop < 40; ++hop) {
        if (StartsWith(path, "/dev/") || StartsWith(path, "/proc/")) return "";
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? path : "";
        if (S_ISREG(st.st_mode)) return path;
        if (!S_ISLNK(st.st_mode)) return "";
        char link[PATH_MAX];
        ssize_t n = ::readlink(path.c_str(), link, sizeof link - 1);
        if (n <= 0) return "";
        std::string next(link, static_cast<size_t>(n));
        path = next[0] == '/' ? next : DirectoryOf(path) + next;
    }
    return "";
}

}  // namespace

std::unique_ptr<InputFile> RealFileSystem::Open(const std::string& name) {
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<PosixInputFile>(fd, st, mapSources && S_ISREG(st.st_mode));
}

PathKind RealFileSystem::Kind(const std::string& name) {
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0) return PathKind::Missing;
    if (S_ISDIR(st.st_mode)) return PathKind::Directory;
    if (S_ISREG(st.st_mode)) return PathKind::Regular;
    return PathKind::Other;
}

std::unique_ptr<OutputFile> RealFileSystem::Create(const std::string& name) {
    const std::string target = ReplaceableTarget(name);
    if (!target.empty()) {
        struct stat st {};
        const bool exists = ::stat(target.c_str(), &st) == 0;
        // A file that may not be written stays as it is, as it would when
        // opened for writing.
        if (exists && ::access(target.c_str(), W_OK) != 0) return nullptr;
        const std::string dir = DirectoryOf(target);
        const std::string base = target.substr(dir.size());
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string temp = dir + "." + base + Format(".velk%ld-%u", static_cast<long>(::getpid()), tempSerial_++);
            int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                if (exists) ::fchmod(fd, st.st_mode & 07777);  // the replacement keeps the old file's mode
                return std::make_unique<ReplacingOutputFile>(fd, std::move(temp), target);
            }
            if (errno != EEXIST) break;
        }
        // No temporary file beside the target (a directory that may not be
        // written, say): the target is written in place.
    }
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    return std::make_unique<DirectOutputFile>(fd);
}

bool RealFileSystem::SameFile(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::optional<std::string> RealFileSystem::GetEnv(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

}  // namespace velk

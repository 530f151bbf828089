#include "core/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace velk {

namespace {

class PosixOutputFile : public OutputFile {
public:
    explicit PosixOutputFile(int fd) : fd_(fd) {}
    ~PosixOutputFile() override { Close(); }
    bool Write(const char* data, size_t size) override {
        while (size > 0 && fd_ >= 0) {
            ssize_t n = ::write(fd_, data, size);
            if (n < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            data += n;
            size -= static_cast<size_t>(n);
        }
        return fd_ >= 0;
    }
    bool Close() override {
        if (fd_ < 0) return true;
        int rc = ::close(fd_);
        fd_ = -1;
        return rc == 0;
    }

private:
    int fd_;
};

class MemoryOutputFile : public OutputFile {
public:
    MemoryOutputFile(MemoryFileSystem& fs, std::string name, bool full)
        : fs_(fs), name_(std::move(name)), full_(full) {}
    bool Write(const char* data, size_t size) override {
        if (full_) return false;
        text_.append(data, size);
        return true;
    }
    bool Close() override {
        if (closed_) return !full_;
        closed_ = true;
        fs_.files[name_] = std::move(text_);
        return !full_;
    }

private:
    MemoryFileSystem& fs_;
    std::string name_;
    std::string text_;
    bool full_;
    bool closed_ = false;
};

}  // namespace

std::optional<std::string> RealFileSystem::ReadWhole(const std::string& name) {
    int fd = ::open(name.c_str(), O_RDONLY);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string data;
    if (S_ISREG(st.st_mode) && st.st_size > 0) data.reserve(static_cast<size_t>(st.st_size));
    char block[65536];
    for (;;) {
        ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // a read error ends the file, as the end of file does
        data.append(block, static_cast<size_t>(n));
    }
    ::close(fd);
    return data;
}

PathKind RealFileSystem::Kind(const std::string& name) {
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0) return PathKind::Missing;
    if (S_ISDIR(st.st_mode)) return PathKind::Directory;
    if (S_ISREG(st.st_mode)) return PathKind::Regular;
    return PathKind::Other;
}

std::unique_ptr<OutputFile> RealFileSystem::Create(const std::string& name) {
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) return nullptr;
    return std::make_unique<PosixOutputFile>(fd);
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

std::optional<std::string> MemoryFileSystem::ReadWhole(const std::string& name) {
    auto it = files.find(name);
    if (it == files.end() || directories.count(name)) return std::nullopt;
    return it->second;
}

PathKind MemoryFileSystem::Kind(const std::string& name) {
    if (directories.count(name)) return PathKind::Directory;
    if (files.count(name)) return PathKind::Regular;
    return PathKind::Missing;
}

std::unique_ptr<OutputFile> MemoryFileSystem::Create(const std::string& name) {
    if (unwritable.count(name) || directories.count(name)) return nullptr;
    auto slash = name.rfind('/');
    if (slash != std::string::npos && slash > 0 && !directories.count(name.substr(0, slash))) {
        // A file in a directory that does not exist cannot be created.
        return nullptr;
    }
    files[name];  // the file exists from its creation on
    return std::make_unique<MemoryOutputFile>(*this, name, full.count(name) > 0);
}

bool MemoryFileSystem::SameFile(const std::string& a, const std::string& b) {
    return a == b && files.count(a);
}

std::optional<std::string> MemoryFileSystem::GetEnv(const char* name) {
    auto it = env.find(name);
    if (it == env.end()) return std::nullopt;
    return it->second;
}

}  // namespace velk

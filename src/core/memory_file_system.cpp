// Files held in memory, for in-process tests and the fuzzer. They behave as
// the host's files do: output lands under its name only when closed
// complete, and a stream has no size until it has been read.
#include "core/file_system.h"

#include <cstring>

namespace velk {

namespace {

class MemoryInputFile : public InputFile {
public:
    MemoryInputFile(std::string data, bool stream) : data_(std::move(data)), stream_(stream) {}
    size_t Read(char* data, size_t size) override {
        size_t n = data_.size() - next_ < size ? data_.size() - next_ : size;
        if (n > 0) std::memcpy(data, data_.data() + next_, n);
        next_ += n;
        return n;
    }
    std::optional<uint64_t> RegularSize() const override {
        if (stream_) return std::nullopt;
        return data_.size();
    }

private:
    std::string data_;
    size_t next_ = 0;
    bool stream_;
};

class MemoryOutputFile : public OutputFile {
public:
    MemoryOutputFile(MemoryFileSystem& fs, std::string name, bool full)
        : fs_(fs), name_(std::move(name)), failed_(full) {}
    bool Write(const char* data, size_t size) override {
        if (!failed_) text_.append(data, size);
        return !failed_;
    }
    bool Close() override {
        if (!closed_ && !failed_) fs_.files[name_] = std::move(text_);
        closed_ = true;
        return !failed_;
    }

private:
    MemoryFileSystem& fs_;
    std::string name_;
    std::string text_;
    bool failed_;
    bool closed_ = false;
};

}  // namespace

std::unique_ptr<InputFile> MemoryFileSystem::Open(const std::string& name) {
    auto it = files.find(name);
    if (it == files.end() || directories.count(name)) return nullptr;
    return std::make_unique<MemoryInputFile>(it->second, streams.count(name) > 0);
}

PathKind MemoryFileSystem::Kind(const std::string& name) {
    if (directories.count(name)) return PathKind::Directory;
    if (streams.count(name) && files.count(name)) return PathKind::Other;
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
    return std::make_unique<MemoryOutputFile>(*this, name, full.count(name) > 0);
}

bool MemoryFileSystem::SameFile(const std::string& a, const std::string& b) {
    return a == b && files.count(a);
}

std::optional<std::string> MemoryFileSystem::GetEnv(const char* name) {
    return env.count(name) ? std::optional<std::string>(env.at(name)) : std::nullopt;
}

}  // namespace velk

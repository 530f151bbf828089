// File access behind a small interface: reading a file whole, creating a file,
// querying what a path names. The programs use the real one; tests and the
// fuzzer use the in-memory one.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace velk {

enum class PathKind { Missing, Regular, Directory, Other };

class OutputFile {
public:
    virtual ~OutputFile() = default;
    // Both return false when the data could not be written (disk full, ...).
    virtual bool Write(const char* data, size_t size) = 0;
    virtual bool Close() = 0;
};

class FileSystem {
public:
    virtual ~FileSystem() = default;
    // The whole contents, or nothing when the file cannot be opened or read.
    virtual std::optional<std::string> ReadWhole(const std::string& name) = 0;
    virtual PathKind Kind(const std::string& name) = 0;
    // Creates (truncates) a file for writing; null when it cannot be created.
    virtual std::unique_ptr<OutputFile> Create(const std::string& name) = 0;
    // True when both names refer to one existing file.
    virtual bool SameFile(const std::string& a, const std::string& b) = 0;
    virtual std::optional<std::string> GetEnv(const char* name) = 0;
};

// The host's files (POSIX).
class RealFileSystem : public FileSystem {
public:
    std::optional<std::string> ReadWhole(const std::string& name) override;
    PathKind Kind(const std::string& name) override;
    std::unique_ptr<OutputFile> Create(const std::string& name) override;
    bool SameFile(const std::string& a, const std::string& b) override;
    std::optional<std::string> GetEnv(const char* name) override;
};

// Files held in memory: a map from name to contents. Names ending in "/" in
// `directories` are directories. Created files land in `files` on Close.
class MemoryFileSystem : public FileSystem {
public:
    std::optional<std::string> ReadWhole(const std::string& name) override;
    PathKind Kind(const std::string& name) override;
    std::unique_ptr<OutputFile> Create(const std::string& name) override;
    bool SameFile(const std::string& a, const std::string& b) override;
    std::optional<std::string> GetEnv(const char* name) override;

    std::map<std::string, std::string> files;
    std::map<std::string, std::string> env;
    std::map<std::string, bool> directories;  // name -> present
    std::map<std::string, bool> unwritable;   // names whose creation fails
    std::map<std::string, bool> full;         // names whose writes fail
};

}  // namespace velk

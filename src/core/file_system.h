// File access behind a small interface: opening a file for reading, creating
// a file, querying what a path names. The programs use the real one; tests
// and the fuzzer use the in-memory one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/source_text.h"

namespace velk {

enum class PathKind { Missing, Regular, Directory, Other };

class InputFile {
public:
    virtual ~InputFile() = default;
    // Reads up to `size` bytes; 0 at the end of the file (a read error ends
    // the file as the end of the file does).
    virtual size_t Read(char* data, size_t size) = 0;
    // The size of a regular file; nothing for a pipe or a device, whose
    // length is only known once it has been read.
    virtual std::optional<uint64_t> RegularSize() const = 0;
    // The whole file mapped into memory, where the file layer offers that
    // for this file; null otherwise, and the file is read.
    virtual std::unique_ptr<FileMapping> Map() { return nullptr; }
};

class OutputFile {
public:
    // A file dropped without Close is discarded: a target that existed
    // before keeps its earlier contents.
    virtual ~OutputFile() = default;
    // Both return false when the data could not be written (disk full, ...);
    // after a failed write, Close discards the file.
    virtual bool Write(const char* data, size_t size) = 0;
    virtual bool Close() = 0;
};

class FileSystem {
public:
    virtual ~FileSystem() = default;
    // Null when the file cannot be opened for reading or is a directory.
    virtual std::unique_ptr<InputFile> Open(const std::string& name) = 0;
    virtual PathKind Kind(const std::string& name) = 0;
    // Creates a file for writing; null when it cannot be created. The file
    // takes the name only when it is closed complete.
    virtual std::unique_ptr<OutputFile> Create(const std::string& name) = 0;
    // True when both names refer to one existing file.
    virtual bool SameFile(const std::string& a, const std::string& b) = 0;
    virtual std::optional<std::string> GetEnv(const char* name) = 0;
};

// The most a pipe or a device may deliver as one source file (which both
// passes read, so it is held in memory).
inline constexpr size_t kStreamLimit = size_t{64} << 20;

enum class ReadStatus { Ok, CannotOpen, TooLarge };

// A source file whole: mapped where the file offers a mapping and `mayMap`
// allows it (the fast path "map"), otherwise
// read, a regular file as large as it is, a pipe or a device up to
// kStreamLimit bytes (more is TooLarge).
ReadStatus ReadSource(FileSystem& fs, const std::string& name, std::shared_ptr<const SourceText>& out,
                      bool mayMap = true);
// At most `limit` bytes from the start of any file; the rest is not read.
ReadStatus ReadPrefix(FileSystem& fs, const std::string& name, std::string& out, size_t limit);

// The host's files: POSIX calls (posix_file_system.cpp) or the Windows API
// (windows_file_system.cpp), whichever the build is for. Files are written
// to a temporary file beside the target and take its name when complete;
// devices, FIFOs (and on POSIX, names that lead through /dev or /proc) are
// written directly.
class RealFileSystem : public FileSystem {
public:
    // Whether files opened from here offer a mapping (on POSIX, regular
    // files of kMapThreshold bytes or more). Mapping a large source costs
    // less than reading it into fresh memory, but a mapping installs a
    // process-wide SIGBUS handler (core/posix_fault_guard.h), which only a
    // program that owns its process may do: the programs turn it on, the
    // library and the language server leave it off.
    bool mapSources = false;
    static constexpr uint64_t kMapThreshold = 64 * 1024;

    std::unique_ptr<InputFile> Open(const std::string& name) override;
    PathKind Kind(const std::string& name) override;
    std::unique_ptr<OutputFile> Create(const std::string& name) override;
    bool SameFile(const std::string& a, const std::string& b) override;
    std::optional<std::string> GetEnv(const char* name) override;

private:
    unsigned tempSerial_ = 0;  // makes the temporary names of one run distinct
};

// Files held in memory: a map from name to contents. Names in `directories`
// are directories, names in `streams` read like pipes (no known size).
// Created files land in `files` when closed complete.
class MemoryFileSystem : public FileSystem {
public:
    std::unique_ptr<InputFile> Open(const std::string& name) override;
    PathKind Kind(const std::string& name) override;
    std::unique_ptr<OutputFile> Create(const std::string& name) override;
    bool SameFile(const std::string& a, const std::string& b) override;
    std::optional<std::string> GetEnv(const char* name) override;

    std::map<std::string, std::string> files;
    std::map<std::string, std::string> env;
    std::map<std::string, bool> directories;  // name -> present
    std::map<std::string, bool> streams;      // names read as pipes
    std::map<std::string, bool> unwritable;   // names whose creation fails
    std::map<std::string, bool> full;         // names whose writes fail
};

}  // namespace velk

// The library's file system: files given in memory, further files read
// through the caller's callback, and the files a run writes kept in memory
// in the order they were first created. Nothing touches the disk.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/file_system.h"
#include "velk/velk.h"

namespace velk::api {

class ApiFileSystem : public FileSystem {
public:
    ApiFileSystem(velk_read_callback read, void* context) : read_(read), context_(context) {}

    void Add(const std::string& name, std::string_view data) { memory_.files[name] = std::string(data); }

    std::unique_ptr<InputFile> Open(const std::string& name) override;
    PathKind Kind(const std::string& name) override;
    std::unique_ptr<OutputFile> Create(const std::string& name) override;
    bool SameFile(const std::string& a, const std::string& b) override { return memory_.SameFile(a, b); }
    // The library's runs see no environment of the process.
    std::optional<std::string> GetEnv(const char*) override { return std::nullopt; }

    // The names created, first creation first, that were closed complete.
    std::vector<std::string> Written() const;
    const std::string& Contents(const std::string& name) const { return memory_.files.at(name); }

private:
    // Asks the callback for a file not given; true when it is there now.
    bool Fetch(const std::string& name);

    MemoryFileSystem memory_;
    velk_read_callback read_;
    void* context_;
    std::vector<std::string> created_;
    std::vector<std::string> asked_;  // names the callback did not have
};

}  // namespace velk::api

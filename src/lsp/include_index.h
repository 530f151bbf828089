// The include statements of the workspace's source files, read from the
// disk (open documents from their text), so that the files that include a
// given one are found without assembling anything.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace velk::lsp {

class IncludeIndex {
public:
    // Reads every source file under `root` once (a bounded number of files
    // and bytes, files of a bounded size, hidden folders left out).
    void Build(const std::string& root);
    bool Built() const { return built_; }
    // Reads the includes of one file again from `text` (after a save or a
    // change on the disk); an empty text forgets the file.
    void Update(const std::string& path, const std::string& text);
    // The files that include `path`, directly or through other files, that
    // no indexed file includes: the main files it belongs to, nearest first.
    std::vector<std::string> MainFilesOf(const std::string& path) const;

    // Whether a file's name marks it as a source file worth reading.
    static bool IsSourceName(const std::string& path);
    // A root far too wide (the home folder, "/") costs a bounded walk.
    static constexpr size_t kMaxEntries = 100000;
    static constexpr size_t kMaxFiles = 5000;
    static constexpr size_t kMaxFileSize = size_t{4} << 20;
    static constexpr size_t kMaxBytes = size_t{64} << 20;
    static constexpr size_t kMaxMainFiles = 8;

private:
    std::vector<std::string> Includers(const std::string& path) const;

    bool built_ = false;
    std::string root_;
    // Each file's include names as written.
    std::map<std::string, std::vector<std::string>> includes_;
};

}  // namespace velk::lsp

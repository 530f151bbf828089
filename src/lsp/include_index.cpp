#include "lsp/include_index.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "api/analysis.h"
#include "lsp/source_words.h"
#include "lsp/workspace.h"

namespace velk::lsp {

namespace {

std::vector<std::string> IncludeNames(const std::string& text) {
    std::vector<std::string> names;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + at, end - at);
        at = end + 1;
        if (line.find_first_of("iI") == std::string_view::npos) continue;
        if (std::optional<Word> name = IncludeName(line, true)) names.emplace_back(name->text);
    }
    return names;
}

bool EndsWithPart(const std::string& path, const std::string& name) {
    if (name.empty() || name.size() >= path.size()) return false;
    return path.compare(path.size() - name.size(), name.size(), name) == 0 && path[path.size() - name.size() - 1] == '/';
}

}  // namespace

bool IncludeIndex::IsSourceName(const std::string& path) {
    static const char* const kExtensions[] = {".asm", ".a80", ".z80", ".s", ".inc", ".mac", ".lib", ".i80", ".src"};
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return false;
    std::string ext = path.substr(dot);
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return std::find(std::begin(kExtensions), std::end(kExtensions), ext) != std::end(kExtensions);
}

void IncludeIndex::Build(const std::string& root) {
    built_ = true;
    root_ = root;
    includes_.clear();
    if (root.empty()) return;
    namespace fs = std::filesystem;
    std::error_code error;
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error), end;
    size_t entries = 0, files = 0, bytes = 0;
    for (; !error && it != end && files < kMaxFiles && bytes < kMaxBytes && ++entries <= kMaxEntries; it.increment(error)) {
        const fs::directory_entry& entry = *it;
        const std::string name = entry.path().filename().string();
        std::error_code kindError;
        if (entry.is_directory(kindError)) {
            if (!name.empty() && name[0] == '.') it.disable_recursion_pending();
            continue;
        }
        if (!entry.is_regular_file(kindError) || !IsSourceName(name)) continue;
        const uintmax_t size = entry.file_size(kindError);
        if (kindError || size > kMaxFileSize) continue;
        ++files;
        bytes += static_cast<size_t>(size);
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        std::vector<std::string> names = IncludeNames(text.str());
        if (!names.empty()) includes_[api::NormalisePath(entry.path().string())] = std::move(names);
    }
}

void IncludeIndex::Update(const std::string& path, const std::string& text) {
    if (!built_ || !IsSourceName(path)) return;
    std::vector<std::string> names = IncludeNames(text);
    if (names.empty()) includes_.erase(path);
    else includes_[path] = std::move(names);
}

std::vector<std::string> IncludeIndex::Includers(const std::string& path) const {
    std::vector<std::string> out;
    for (const auto& [file, names] : includes_) {
        if (file == path) continue;
        for (const std::string& name : names) {
            // As the run takes it from the root, from the including file's
            // folder, or through an include path that ends in its folders.
            const bool absolute = !name.empty() && name[0] == '/';
            if ((absolute && api::NormalisePath(name) == path) ||
                (!absolute && (api::NormalisePath(root_ + "/" + name) == path ||
                               api::NormalisePath(DirectoryOf(file) + "/" + name) == path ||
                               EndsWithPart(path, api::NormalisePath(name))))) {
                out.push_back(file);
                break;
            }
        }
    }
    return out;
}

std::vector<std::string> IncludeIndex::MainFilesOf(const std::string& path) const {
    std::vector<std::string> mains;
    std::set<std::string> seen{path};
    std::deque<std::string> queue{path};
    while (!queue.empty() && mains.size() < kMaxMainFiles) {
        const std::string file = queue.front();
        queue.pop_front();
        const std::vector<std::string> includers = Includers(file);
        if (includers.empty() && file != path) mains.push_back(file);
        for (const std::string& f : includers)
            if (seen.insert(f).second) queue.push_back(f);
    }
    return mains;
}

}  // namespace velk::lsp

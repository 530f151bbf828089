#include "lsp/workspace.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <unordered_map>
#include <unordered_set>

#include "lsp/diagnostic_ranges.h"
#include "lsp/text_position.h"
#include "lsp/uri.h"

namespace velk::lsp {

namespace {

// A regular file's contents (the first 64 MiB). Nothing else is read: a
// FIFO or a device named by a request could block the server.
std::optional<std::string> ReadFile(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return std::nullopt;
    std::string text;
    char block[65536];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0 && text.size() < (size_t{64} << 20)) text.append(block, n);
    std::fclose(f);
    return text;
}

// velk.args: one option a line; blank lines and lines starting with '#'
// say nothing; "main=FILE" names a main file (relative to the root).
struct ArgumentFile {
    std::vector<std::string> arguments;
    std::vector<std::string> mainFiles;
};

ArgumentFile ReadArguments(const std::string& root) {
    ArgumentFile out;
    const std::optional<std::string> text = ReadFile(root + "/velk.args");
    if (!text) return out;
    size_t at = 0;
    while (at < text->size()) {
        size_t end = text->find('\n', at);
        if (end == std::string::npos) end = text->size();
        std::string line = text->substr(at, end - at);
        at = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        line = line.substr(first);
        if (line.compare(0, 5, "main=") == 0) {
            const std::string name = line.substr(5);
            if (!name.empty()) out.mainFiles.push_back(api::NormalisePath(name[0] == '/' ? name : root + "/" + name));
            continue;
        }
        out.arguments.push_back(std::move(line));
    }
    return out;
}

bool Inside(const std::string& path, const std::string& dir) {
    return !dir.empty() && path.size() > dir.size() && path.compare(0, dir.size(), dir) == 0 &&
           (dir.back() == '/' || path[dir.size()] == '/');
}

Json Position(int line, int character) { return Json::MakeObject().Set("line", line).Set("character", character); }

// The whole of line `line` (from 1) as an LSP range.
Json LineRange(const LineTable& lines, int line) {
    const int at = std::max(line, 1) - 1;
    const std::string_view text = lines.Line(at);
    return Json::MakeObject()
        .Set("start", Position(at, 0))
        .Set("end", Position(at, Utf16Length(text, text.size())));
}

}  // namespace

std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool Workspace::Run::Reads(const std::string& path) const {
    return std::find(files.begin(), files.end(), path) != files.end();
}

bool Workspace::Run::Missed(const std::string& path) const {
    return std::binary_search(analysis.missing.begin(), analysis.missing.end(), path);
}

void Workspace::Configure(const std::string& root, std::optional<std::vector<std::string>> arguments) {
    root_ = root.empty() ? root : api::NormalisePath(root);
    SetArguments(arguments.value_or(std::vector<std::string>{}));
}

void Workspace::SetArguments(std::vector<std::string> arguments) {
    // An editor may send an empty list for a setting left empty: velk.args
    // then says what the command line would.
    argumentsFromFile_ = arguments.empty();
    ReadArgumentFile();
    if (!argumentsFromFile_) arguments_ = std::move(arguments);
}

void Workspace::ReadArgumentFile() {
    ArgumentFile file = root_.empty() ? ArgumentFile{} : ReadArguments(root_);
    mainFiles_ = std::move(file.mainFiles);
    if (argumentsFromFile_) arguments_ = std::move(file.arguments);
}

Document* Workspace::Find(const std::string& path) {
    auto it = documents_.find(path);
    return it == documents_.end() ? nullptr : &it->second;
}

void Workspace::Open(const std::string& path, std::string text, int version) {
    documents_[path] = Document{std::move(text), version};
}

void Workspace::Close(const std::string& path) { documents_.erase(path); }

std::string Workspace::TextOf(const std::string& path) const {
    auto it = documents_.find(path);
    if (it != documents_.end()) return it->second.text;
    return ReadFile(path).value_or("");
}

const api::Vocabulary& Workspace::VocabularyFor(int level) {
    auto it = vocabularies_.find(level);
    if (it == vocabularies_.end()) it = vocabularies_.emplace(level, api::VocabularyFor(level)).first;
    return it->second;
}

void Workspace::Assemble(const std::string& main) {
    Run run;
    // Relative names are taken from the workspace root, as a command line
    // run there takes them; a file outside the root is run from its folder.
    run.sources.base = Inside(main, root_) ? root_ : DirectoryOf(main);
    // The run reads the open documents where they are; every run holding a
    // copy of all of them would grow with the square of their number.
    run.sources.held = [this](const std::string& path) -> const std::string* {
        auto it = documents_.find(path);
        return it == documents_.end() ? nullptr : &it->second.text;
    };
    const std::string name = Inside(main, run.sources.base) ? main.substr(run.sources.base.size() + (run.sources.base.back() == '/' ? 0 : 1)) : main;
    run.analysis = api::Analyse(arguments_, name, run.sources);
    run.sources.held = nullptr;
    for (const std::string& file : run.analysis.files) run.files.push_back(run.sources.PathOf(file));
    if (!run.Reads(main)) run.files.push_back(main);
    AddRunDiagnostics(run, main, run.diagnostics);
    runs_[main] = std::move(run);
}

bool Workspace::Covered(const std::string& path, const std::string& except) const {
    for (const auto& [main, run] : runs_)
        if (main != except && main != path && run.Reads(path)) return true;
    return false;
}

bool Workspace::ReadsOpenDocument(const Run& run) const {
    for (const std::string& file : run.files)
        if (documents_.count(file)) return true;
    return false;
}

void Workspace::DropIdleRuns() {
    // A main file that is not open stays assembled while it reads an open
    // document that no open main file's run reads.
    auto needed = [&](const Run& run) {
        for (const std::string& file : run.files) {
            if (!documents_.count(file)) continue;
            bool readByOpen = false;
            for (const auto& [main, other] : runs_)
                if (&other != &run && documents_.count(main) && other.Reads(file)) readByOpen = true;
            if (!readByOpen) return true;
        }
        return false;
    };
    for (auto it = runs_.begin(); it != runs_.end();)
        it = !documents_.count(it->first) && !needed(it->second) ? runs_.erase(it) : std::next(it);
}

void Workspace::Place(const std::string& path) {
    std::vector<std::string> candidates;
    for (const std::string& main : mainFiles_)
        if (main != path) candidates.push_back(main);
    if (candidates.empty() && !root_.empty() && Inside(path, root_) && IncludeIndex::IsSourceName(path)) {
        if (!index_.Built()) {
            index_.Build(root_);
            for (const auto& [file, document] : documents_) index_.Update(file, document.text);
        }
        candidates = index_.MainFilesOf(path);
    }
    for (const std::string& main : candidates) {
        if (!runs_.count(main)) Assemble(main);
        if (runs_.at(main).Reads(path)) return;
        if (!documents_.count(main) && !ReadsOpenDocument(runs_.at(main))) runs_.erase(main);
    }
    Assemble(path);
}

void Workspace::DropCoveredRuns() {
    for (auto it = runs_.begin(); it != runs_.end();) {
        // A file that another main file reads is assembled as part of that
        // one (of two that include each other, the first stays).
        bool covered = false;
        for (const auto& [main, run] : runs_) {
            if (main == it->first || !run.Reads(it->first)) continue;
            if (it->second.Reads(main) && main > it->first) continue;
            covered = true;
            break;
        }
        it = covered ? runs_.erase(it) : std::next(it);
    }
}

void Workspace::StartUncovered() {
    for (const auto& [path, document] : documents_)
        if (!runs_.count(path) && !Covered(path, "")) Place(path);
}

std::vector<Json> Workspace::Update(const std::string& path) {
    std::vector<std::string> affected;
    for (const auto& [main, run] : runs_)
        if (main == path || run.Reads(path) || run.Missed(path)) affected.push_back(main);
    for (const std::string& main : affected) {
        if (documents_.count(main) || ReadsOpenDocument(runs_.at(main))) Assemble(main);
        else runs_.erase(main);
    }
    if (documents_.count(path) && !runs_.count(path) && !Covered(path, "")) Place(path);
    DropCoveredRuns();
    DropIdleRuns();
    StartUncovered();
    return Publish(path);
}

std::vector<Json> Workspace::UpdateAll() {
    runs_.clear();
    StartUncovered();
    DropCoveredRuns();
    DropIdleRuns();
    return Publish("");
}

std::vector<Json> Workspace::FilesChanged(const std::vector<std::string>& paths) {
    bool arguments = false;
    for (const std::string& path : paths) {
        if (!root_.empty() && path == root_ + "/velk.args") arguments = true;
        if (!index_.Built()) continue;
        auto open = documents_.find(path);
        index_.Update(path, open != documents_.end() ? open->second.text : ReadFile(path).value_or(""));
    }
    if (arguments) {
        ReadArgumentFile();
        return UpdateAll();
    }
    std::vector<std::string> affected;
    for (const auto& [main, run] : runs_)
        for (const std::string& path : paths)
            if (main == path || run.Reads(path) || run.Missed(path)) {
                affected.push_back(main);
                break;
            }
    for (const std::string& main : affected) Assemble(main);
    DropCoveredRuns();
    DropIdleRuns();
    StartUncovered();
    return Publish("");
}

Workspace::View Workspace::ViewOf(const std::string& path) const {
    View view;
    auto own = runs_.find(path);
    const Run* run = own != runs_.end() ? &own->second : nullptr;
    if (run == nullptr) {
        for (const auto& [main, candidate] : runs_) {
            if (candidate.Reads(path)) {
                run = &candidate;
                break;
            }
        }
    }
    if (run == nullptr) return view;
    view.analysis = &run->analysis;
    view.sources = &run->sources;
    for (const std::string& file : run->analysis.files) {
        if (run->sources.PathOf(file) == path) {
            view.name = file;
            return view;
        }
    }
    view.name = path;
    return view;
}

std::vector<Workspace::View> Workspace::AllViews() const {
    std::vector<View> views;
    for (const auto& [main, run] : runs_) {
        View view;
        view.analysis = &run.analysis;
        view.sources = &run.sources;
        view.name = run.analysis.files.empty() ? main : run.analysis.files.front();
        views.push_back(std::move(view));
    }
    return views;
}

void Workspace::AddRunDiagnostics(const Run& run, const std::string& main, std::map<std::string, Json::Array>& out) const {
    std::map<std::string, LineTable> tables;
    std::map<std::string, std::string> texts;
    auto table = [&](const std::string& path) -> const LineTable& {
        auto it = tables.find(path);
        if (it == tables.end()) {
            const std::string& text = texts[path] = TextOf(path);
            it = tables.emplace(path, LineTable(text)).first;
        }
        return it->second;
    };
    // Where the run read each undefined label's name first: one walk over
    // the uses, for the names reported.
    std::unordered_map<std::string, int> nameColumns;  // name, file and line -> column
    auto key = [](std::string_view name, const std::string& file, int line) {
        return std::string(name) + '\0' + file + '\0' + std::to_string(line);
    };
    for (const DiagnosticRecord& r : run.analysis.diagnostics)
        if (const std::string_view name = UndefinedName(r); !name.empty())
            nameColumns.emplace(key(name, r.useFile.empty() ? r.file : r.useFile, r.useFile.empty() ? r.line : r.useLine), -1);
    if (!nameColumns.empty())
        for (const auto& [name, site] : run.analysis.references)
            if (auto it = nameColumns.find(key(name, site.file, site.line)); it != nameColumns.end() && it->second < 0)
                it->second = site.column;
    // A report made again and again at one line (an error inside a long
    // expansion) is published once: the editor would show the copies in one
    // place, and there may be a hundred thousand of them.
    std::unordered_set<std::string> seen;
    for (const DiagnosticRecord& r : run.analysis.diagnostics) {
        // A report outside any source (an if left open at the end) belongs
        // to the main file's first line. An undefined label stands where its
        // name was first used, the line that led there (an include) beside it.
        const bool moved = !r.useFile.empty() && (r.useFile != r.file || r.useLine != r.line);
        const std::string& file = moved ? r.useFile : r.file;
        const int line = r.file.empty() ? 1 : moved ? r.useLine : r.line;
        const std::string path = file.empty() ? main : run.sources.PathOf(file);
        std::string message = r.text;
        if (!r.macro.empty()) message += " (in macro " + r.macro + ")";
        std::string dedupe = path + '\0' + std::to_string(line) + (r.warning ? " w " : " e ") +
                             std::to_string(r.number) + '\0' + message;
        if (!seen.insert(std::move(dedupe)).second) continue;
        const LineTable& lines = table(path);
        const std::string_view lineText = lines.Line(std::max(line, 1) - 1);
        Json range = LineRange(lines, line);
        int nameColumn = -1;
        if (const std::string_view name = UndefinedName(r); !name.empty())
            if (auto it = nameColumns.find(key(name, file, line)); it != nameColumns.end()) nameColumn = it->second;
        if (std::optional<Columns> c = FaultColumns(r, lineText, nameColumn); c && c->to <= lineText.size())
            range = Json::MakeObject()
                        .Set("start", Position(line - 1, Utf16Length(lineText, c->from)))
                        .Set("end", Position(line - 1, Utf16Length(lineText, c->to)));
        Json d = Json::MakeObject();
        d.Set("range", std::move(range));
        d.Set("severity", r.warning ? 2 : 1);
        d.Set("source", "velk");
        if (r.number > 0) d.Set("code", r.number);
        d.Set("message", message);
        if (moved) {
            const std::string from = run.sources.PathOf(r.file);
            Json location = Json::MakeObject().Set("uri", UriFromPath(from)).Set("range", LineRange(table(from), r.line));
            d.Set("relatedInformation",
                  Json(Json::Array{Json::MakeObject().Set("location", std::move(location)).Set("message", "Included here")}));
        }
        out[path].push_back(std::move(d));
    }
    if (run.analysis.diagnostics.empty() && run.analysis.exitCode != 0 && !run.analysis.console.empty()) {
        // The run stopped before assembling (an option it refused, a file it
        // could not open): what it printed is the report.
        std::string message = run.analysis.console;
        while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
        Json d = Json::MakeObject();
        d.Set("range", LineRange(table(main), 1));
        d.Set("severity", 1);
        d.Set("source", "velk");
        d.Set("message", message);
        out[main].push_back(std::move(d));
    }
}

std::map<std::string, Json::Array> Workspace::CollectDiagnostics() const {
    std::map<std::string, Json::Array> all;
    for (const auto& [main, run] : runs_) {
        for (const auto& [file, diagnostics] : run.diagnostics) {
            Json::Array& list = all[file];
            list.insert(list.end(), diagnostics.begin(), diagnostics.end());
        }
    }
    return all;
}

std::vector<Json> Workspace::Publish(const std::string& path) {
    std::map<std::string, Json::Array> current = CollectDiagnostics();
    std::vector<Json> notes;
    auto note = [&](const std::string& file, const Json::Array& diagnostics) {
        Json params = Json::MakeObject().Set("uri", UriFromPath(file));
        if (auto it = documents_.find(file); it != documents_.end()) params.Set("version", it->second.version);
        params.Set("diagnostics", Json(diagnostics));
        notes.push_back(Json::MakeObject()
                            .Set("jsonrpc", "2.0")
                            .Set("method", "textDocument/publishDiagnostics")
                            .Set("params", std::move(params)));
    };
    // Files that no longer have reports are told so once.
    for (const auto& [file, old] : published_)
        if (!current.count(file)) note(file, {});
    for (const auto& [file, diagnostics] : current) {
        auto it = published_.find(file);
        if (file == path || it == published_.end() || !(it->second == diagnostics)) note(file, diagnostics);
    }
    if (!path.empty() && !current.count(path) && !published_.count(path)) note(path, {});
    published_ = std::move(current);
    return notes;
}

}  // namespace velk::lsp

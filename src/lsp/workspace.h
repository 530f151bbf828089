// The open documents, the configuration, and one assembly per main file:
// an open document that no other run reads is assembled through the main
// files that include it (named in velk.args, or found among the
// workspace's sources), else as a main file of its own; a run covers every
// file it reads.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "api/analysis.h"
#include "lsp/include_index.h"
#include "lsp/json.h"

namespace velk::lsp {

struct Document {
    std::string text;
    int version = 0;
};

class Workspace {
public:
    // The workspace root (may be empty) and the client's arguments; without
    // them, or with an empty list, the root's velk.args is read, one option
    // a line. Its lines "main=FILE" name main files instead.
    void Configure(const std::string& root, std::optional<std::vector<std::string>> arguments);
    // The client's arguments again (an empty list: those of velk.args).
    void SetArguments(std::vector<std::string> arguments);
    const std::vector<std::string>& Arguments() const { return arguments_; }
    // The main files velk.args names, as absolute paths.
    const std::vector<std::string>& MainFiles() const { return mainFiles_; }

    Document* Find(const std::string& path);
    void Open(const std::string& path, std::string text, int version);
    void Close(const std::string& path);

    // Assembles again whatever `path` takes part in and returns the
    // publishDiagnostics notifications of every file whose reports changed
    // (always one for `path`).
    std::vector<Json> Update(const std::string& path);
    // Assembles every main file again (after a change of configuration).
    std::vector<Json> UpdateAll();
    // Files saved or changed on the disk: the include index reads them
    // again, velk.args is read again when the arguments come from it, and
    // every run that read (or looked for) one of them assembles again.
    std::vector<Json> FilesChanged(const std::vector<std::string>& paths);

    // The analysis whose run read `path`, and the sources it ran on.
    struct View {
        const api::Analysis* analysis = nullptr;
        const api::Sources* sources = nullptr;
        std::string name;  // the name the run knows `path` by
    };
    View ViewOf(const std::string& path) const;
    // One view of each run, by its main file.
    std::vector<View> AllViews() const;
    // An open document's text, else the file on disk ("" when unreadable).
    std::string TextOf(const std::string& path) const;
    const api::Vocabulary& VocabularyFor(int level);

private:
    struct Run {
        api::Sources sources;
        api::Analysis analysis;
        std::vector<std::string> files;  // absolute paths of what it read
        // Its reports as published, by file; made once per assembly, so that
        // a change of one document does not read every other file again.
        std::map<std::string, Json::Array> diagnostics;
        bool Reads(const std::string& path) const;
        // Whether it looked for `path` and did not find it (an include of a
        // file opened later).
        bool Missed(const std::string& path) const;
    };

    void Assemble(const std::string& main);
    // Assembles an open document that no run reads through its main files
    // (those velk.args names, then those the include index finds), else as
    // a main file of its own.
    void Place(const std::string& path);
    bool ReadsOpenDocument(const Run& run) const;
    void ReadArgumentFile();
    void DropIdleRuns();
    void DropCoveredRuns();
    void StartUncovered();
    bool Covered(const std::string& path, const std::string& except) const;
    std::map<std::string, Json::Array> CollectDiagnostics() const;
    void AddRunDiagnostics(const Run& run, const std::string& main, std::map<std::string, Json::Array>& out) const;
    std::vector<Json> Publish(const std::string& path);

    std::string root_;
    std::vector<std::string> arguments_;
    bool argumentsFromFile_ = true;
    std::vector<std::string> mainFiles_;
    IncludeIndex index_;
    std::map<std::string, Document> documents_;
    std::map<std::string, Run> runs_;  // by the main file's path
    std::map<std::string, Json::Array> published_;
    std::map<int, api::Vocabulary> vocabularies_;
};

// The directory part of a path ("" for a bare name).
std::string DirectoryOf(const std::string& path);

}  // namespace velk::lsp

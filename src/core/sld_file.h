// --sld=FILE: source-level debugging data in the text form DeZog reads
// (version 1). Every line is fields split by "|": a header, the memory
// layout (one flat 64 KiB page), a trace line per statement of pass 2 that
// placed code, the lines whose comments hold the debugger's keywords, and
// the names of the symbol table. The collector watches the run as an
// analysis observer, installed only when the file is asked for, and hands
// every event on to an observer that was there before it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/analysis_observer.h"

namespace velk {

class Assembler;
class SourceText;

class SldCollector final : public AnalysisObserver {
public:
    explicit SldCollector(AnalysisObserver* next) : next_(next) {}
    ~SldCollector() = default;
    SldCollector(const SldCollector&) = delete;
    SldCollector& operator=(const SldCollector&) = delete;

    void StatementStart(Assembler& a) override;
    void StatementDone(Assembler& a) override;
    void Defined(Assembler& a, const SymbolRecord& record) override;
    void Referenced(Assembler& a, std::string_view name) override;
    size_t ReferenceCount() const override { return next_ ? next_->ReferenceCount() : 0; }
    void ForgetReferences(size_t count) override {
        if (next_) next_->ForgetReferences(count);
    }

    // The file's text after a pass 2 without errors. A file name or a
    // keyword comment the format cannot hold (a "|", a line end) refuses
    // the file: the message is shown and the run ends with exit code 2.
    std::string Text(Assembler& a, const std::string& fileName);

    // The observer this one took the place of.
    AnalysisObserver* Next() const { return next_; }

private:
    // A place in the sources: the file line (below any expansion) and,
    // inside an expansion, the macro body's line in the file defining it.
    struct Place {
        int file = -1;  // index into files_, -1 for none
        int line = 0;
        int defFile = -1;
        int defLine = 0;
    };
    // The file line of every body line of a macro.
    struct MacroLines {
        int file = -1;
        std::vector<int> lines;
    };
    // Where the run stands: the place, and the file entry below any
    // expansion with the file's contents.
    struct Position {
        Place place;
        int entry = -1;
        bool inExpansion = false;
        std::shared_ptr<const SourceText> data;
    };
    Position Where(Assembler& a);
    int FileIndex(const std::string& name, const SourceText* data);
    void ResolveMacro(Assembler& a);
    const std::vector<size_t>& LineStarts(const std::shared_ptr<const SourceText>& data);
    void FlushKeyword(Assembler& a);
    void AddLine(std::string& out, const Place& p, int page, int32_t value, char type, std::string_view data) const;

    AnalysisObserver* next_;
    int pass_ = -1;
    Position start_;  // of the statement at hand
    bool keywordPending_ = false;  // its comment holds a keyword
    std::string pendingComment_;
    // A macro whose body is stored once its definition statement is done.
    struct PendingMacro {
        const SymbolRecord* record = nullptr;
        int file = -1;
        int header = 0;  // the line of the macro statement
        int end = 0;     // the line that ended the body
        std::shared_ptr<const SourceText> data;
    } pendingMacro_;

    std::vector<std::string> files_;
    std::unordered_map<const SourceText*, int> fileOfText_;
    std::unordered_map<std::string, int> fileOfName_;
    std::unordered_map<const std::string*, MacroLines> macros_;  // by body
    std::unordered_map<const SourceText*, std::vector<size_t>> lineStarts_;
    std::unordered_map<const SymbolRecord*, Place> sites_;      // first definitions
    // The trace and keyword lines so far, in the order pass 2 met them.
    std::string body_;
    std::string refusal_;  // the first thing the file cannot hold, for the message
};

// The comment of a source line ("; ..." or a whole "*" line), without the
// line end; empty when the line has none.
std::string_view LineComment(std::string_view line);

}  // namespace velk

// The file stack: lines from the main source file, included source files and
// macro expansions, always read from the top entry.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "core/options.h"
#include "core/source_text.h"

namespace velk {

class Assembler;

inline constexpr int kFileStackSize = 20;
inline constexpr int kMaxLine = 251;

struct SourceEntry {
    std::string name;
    // File entry: the whole file and the next unread offset.
    std::shared_ptr<const SourceText> data;
    size_t next = 0;
    // Macro entry: the body (owned by the macro's symbol) and the arguments.
    const std::string* body = nullptr;
    std::string args;
    int32_t start = 0;  // expansion number of a macro entry
    int32_t line = 0;
    int32_t fileNumber = 0;  // -1 marks a macro expansion
    int32_t ifLevel = 0;
    bool finished = false;    // the last, unterminated line has been delivered
    bool cutPending = false;  // a cut line's first piece has been delivered
    bool IsMacro() const { return fileNumber == -1; }
};

struct SourceStack {
    SourceEntry FileStack[kFileStackSize];
    int FSP = -2;
    char LineBuffer[256] = {};
    int FileCount = 0;
    int NeedListing = 0;
    unsigned TotalCount = 0;
    // Where the line in LineBuffer begins in its source file's contents (the
    // same address in both passes); null for a line of a macro expansion.
    const char* lineKey = nullptr;
    int macroID = 1;
    // A push failed on the nesting limit: the next read abandons every
    // expansion and include above the main file, whose next line follows.
    bool abandonChain = false;
    // Lines delivered in this pass by macro expansions and included files;
    // past the run's bound the pass is cut short.
    uint64_t expansionLines = 0;  // record-file lines count as well
    uint64_t includes = 0;        // include directives carried out
    bool cutShort = false;
    // Every source file is read once per run; both passes (and repeated
    // includes) share its contents.
    std::unordered_map<std::string, std::shared_ptr<const SourceText>> contents;
};

int PushFile(Assembler& a, const std::string& name);
// Reports error 9 for a push that would exceed the stack and marks the chain
// of expansions and includes that led to it for abandonment.
void NestingLimit(Assembler& a);
int ReadLine(Assembler& a);
// The source line just read, when it came whole from a file and ended in a
// line feed: its length in the file, line feed included (the line at
// `lineKey` spans that many bytes). 0 for any other line.
size_t PlainLineLength(const Assembler& a);
// Where the next line of the top file entry starts in its contents; null
// when the next read would not come from a file.
inline const char* NextFileLine(const SourceStack& s) {
    if (s.FSP < 0 || s.abandonChain) return nullptr;
    const SourceEntry& e = s.FileStack[s.FSP];
    if (e.IsMacro() || e.finished || e.cutPending || !e.data || e.next >= e.data->size()) return nullptr;
    return e.data->data() + e.next;
}
// The end of the top file entry's contents (with NextFileLine's line).
inline const char* FileEnd(const SourceStack& s) {
    const SourceEntry& e = s.FileStack[s.FSP];
    return e.data->data() + e.data->size();
}
void Progress(Assembler& a, const SourceEntry& e);
// Shows "Reading line N" on standard error every 100th line (25th with -v).
// With a one-line report form it is left out unless standard error is a
// terminal: editors merge both streams and would read it into a report.
void ShowProgress(Assembler& a, long line);
// Passes over lines of the top file entry one after another as reads would
// (line counts, progress, the bounds), without copying them: for lines that
// pass 1 read as PlainLineLength gives them, whose text is not needed. What
// holds for all of them is checked once, at the start.
class FileLinePasser {
public:
    FileLinePasser(Assembler& a, SourceStack& s, const Options& o, const uint64_t& placed)
        : a_(a), s_(s), o_(o), placed_(placed) {}
    // Whether lines can be passed over from `key`, the next line of the top
    // file entry: false where a read would do more than deliver it (a
    // bound crossed, the second piece of a cut line, the file's end).
    bool Start(const char* key) {
        if (NextFileLine(s_) != key) return false;
        if (s_.includes > o_.includeLimit || s_.expansionLines > o_.expansionLineLimit) return false;
        e_ = &s_.FileStack[s_.FSP];
        end_ = FileEnd(s_);
        nested_ = s_.FSP > 0;
        return true;
    }
    // Passes over the next line, at `key`, `length` bytes long (line feed
    // included); false, with nothing done, where the read would do more.
    bool Pass(const char* key, size_t length) {
        if (placed_ > o_.placedByteLimit || (nested_ && s_.expansionLines >= o_.expansionLineLimit)) return false;
        if (length == 0 || length > static_cast<size_t>(end_ - key) || key[length - 1] != '\n') return false;
        s_.lineKey = key;
        e_->next += length;
        ++s_.TotalCount;
        ++e_->line;
        if (nested_) ++s_.expansionLines;
        if (!o_.Quiet) Progress(a_, *e_);
        return true;
    }
    const char* End() const { return end_; }

private:
    Assembler& a_;
    SourceStack& s_;
    const Options& o_;
    const uint64_t& placed_;
    SourceEntry* e_ = nullptr;
    const char* end_ = nullptr;
    bool nested_ = false;
};
int CurrentLine(Assembler& a);
int CurrentLine2(Assembler& a);
int CurrentFile(Assembler& a);
bool FileExists(Assembler& a, const std::string& name);
// Pops the top entry and, when it was a macro expansion, restores the
// conditional level it recorded.
void PopEntry(Assembler& a);

}  // namespace velk

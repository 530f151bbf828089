// The file stack: lines from the main source file, included source files and
// macro expansions, always read from the top entry.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace velk {

class Assembler;

inline constexpr int kFileStackSize = 20;
inline constexpr int kMaxLine = 251;

struct SourceEntry {
    std::string name;
    // File entry: the whole file and the next unread offset.
    std::shared_ptr<const std::string> data;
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
    std::unordered_map<std::string, std::shared_ptr<const std::string>> contents;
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
// Passes over the next line of the top file entry as a read would (line
// counts, progress, the bounds), without copying it: for a line that pass 1
// read from `key` as PlainLineLength `length`, whose text is not needed.
// False, with nothing done, where a read would do more (a bound crossed, the
// second piece of a cut line, the file's end).
bool PassFileLine(Assembler& a, const char* key, size_t length);
int CurrentLine(Assembler& a);
int CurrentLine2(Assembler& a);
int CurrentFile(Assembler& a);
bool FileExists(Assembler& a, const std::string& name);
// Pops the top entry and, when it was a macro expansion, restores the
// conditional level it recorded.
void PopEntry(Assembler& a);

}  // namespace velk

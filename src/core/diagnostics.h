// Error and warning reports: an echo of the source line and its location,
// on standard output and in the listing.
#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace velk {

class Assembler;
struct SymbolRecord;

// One report, as a caller of the library receives it.
struct DiagnosticRecord {
    std::string file;   // "" for a report outside any source file
    int line = 0;
    std::string macro;  // the macro being expanded, or ""
    int number = 0;     // 1..28, or 0 for a report without a number
    std::string text;   // without the final "."
    int pass = 1;       // 1 or 2
    bool warning = false;
    // An undefined label: the source file and line where the name was first
    // used (below any macro expansion), while `file` and `line` name the
    // main file's line as the native report does; "" and 0 otherwise.
    std::string useFile;
    int useLine = 0;
};

// Where a name not yet defined was first used, noted only when a report
// or an observer can show it.
struct FirstUse {
    std::string file;
    int line = 0;
};

struct Diagnostics {
    unsigned NumErrors = 0;
    // The reports as records, kept only when a caller asks for them; a
    // runaway source gives at most kMaxRecords.
    static constexpr size_t kMaxRecords = 100000;
    bool keepRecords = false;
    std::vector<DiagnosticRecord> records;
    // The report under way: the error number, -1 for an error without a
    // number, 0 for a warning.
    int reporting = 0;
    // The first use of each name entered undefined (see NoteFirstUse), in
    // the order entered (each record once); looked up by record once the
    // undefined labels are reported.
    std::vector<std::pair<const SymbolRecord*, FirstUse>> firstUses;
    std::unordered_map<const SymbolRecord*, size_t> firstUseIndex;
};

// Keeps a report as a record when records are asked for; returns it, or
// null when none is kept.
DiagnosticRecord* Record(Assembler& a, std::string file, int line, std::string macro, const char* text);

// Counts error `number` (1..28), abandons the rest of the line and reports
// it. Error 10 ends the run with exit code 4.
void Error(Assembler& a, int number);
// Whether the run has reported as many errors as --limit-errors allows:
// further errors are neither counted nor reported, and the next line read
// ends the pass.
bool ErrorLimitReached(const Assembler& a);
// Counts an error about to be reported: false, with nothing counted, once
// the error limit is reached.
bool CountError(Assembler& a);
// After an error's report: when it reached the error limit, says so.
void NoteErrorLimit(Assembler& a);
// Reports `text` without counting it.
void Warning(Assembler& a, const char* text);
// Notes where `record`, just entered undefined, is being used: the
// innermost source file's name and line. Called only when the one-line
// report form or an observer wants it, so that a plain run pays nothing.
[[gnu::cold, gnu::noinline]] void NoteFirstUse(Assembler& a, const SymbolRecord& record);
// Counts and reports a label used but never defined: the native report
// names the main file's line of its first use; the one-line forms name the
// file and line where the name itself was first used, when known.
void ReportUndefinedLabel(Assembler& a, const std::string& file, int line, const SymbolRecord& record);

// Ends the run at once with an exit code (caught by the run).
struct RunExit {
    int code;
};
[[noreturn]] void ExitRun(int code);

}  // namespace velk

#include "core/diagnostics.h"

#include <cstring>
#include <string>

#include "core/assembler.h"
#include "core/symbols.h"
#include "i80/target.h"

namespace velk {

void ExitRun(int code) { throw RunExit{code}; }

namespace {

// Writes one line of a two-line report to standard output (unless the
// console takes the one-line form) and, when the listing is a file, into the
// listing as well.
void ReportLine(Assembler& a, const std::string& line) {
    if (a.opt.errorFormat == ErrorFormat::Velk) a.console.Out(line);
    if (a.lst.ToFile()) {
        a.lst.outFile->Write(line);
        NewLine(a);
    }
}

// A report on one console line (--error-format=gnu or vc): "file:line:
// error: text." or "file(line) : error: text.", with the macro being
// expanded at the end; the program's name stands for a missing file.
std::string OneLine(Assembler& a, const std::string& file, int line, const std::string& macro,
                    const std::string& text, bool warning) {
    const char* severity = warning ? "warning" : "error";
    std::string out;
    if (file.empty()) AppendF(out, "%s: %s: ", a.profile.programName, severity);
    else if (a.opt.errorFormat == ErrorFormat::Vc) AppendF(out, "%s(%d) : %s: ", file.c_str(), line, severity);
    else AppendF(out, "%s:%d: %s: ", file.c_str(), line, severity);
    out += text;
    if (!macro.empty()) AppendF(out, " (in macro %s)", macro.c_str());
    out += '\n';
    return out;
}

// Writes a report: the native lines go into the listing when it is a file
// and onto the console unless the console takes the one-line form.
void Report(Assembler& a, const std::string& native, const std::string& file, int line,
            const std::string& macro, const std::string& text) {
    if (a.opt.errorFormat == ErrorFormat::Velk) {
        a.console.Out(native);
    } else {
        a.console.Out(OneLine(a, file, line, macro, text, a.diag.reporting == 0));
    }
    if (a.lst.ToFile()) a.lst.outFile->Write(native);
}

int InnermostFile(const SourceStack& s) {
    int i = s.FSP;
    while (i > 0 && s.FileStack[i].IsMacro()) --i;
    return i;
}

}  // namespace

DiagnosticRecord* Record(Assembler& a, std::string file, int line, std::string macro, const char* text) {
    Diagnostics& d = a.diag;
    const int number = d.reporting;
    d.reporting = 0;
    if (!d.keepRecords || d.records.size() >= Diagnostics::kMaxRecords) return nullptr;
    DiagnosticRecord& r = d.records.emplace_back();
    r.file = std::move(file);
    r.line = line;
    r.macro = std::move(macro);
    r.number = number > 0 ? number : 0;
    r.text = text;
    r.pass = a.Pass + 1;
    r.warning = number == 0;
    return &r;
}

bool ErrorLimitReached(const Assembler& a) { return a.diag.NumErrors >= a.opt.errorLimit; }

bool CountError(Assembler& a) {
    if (ErrorLimitReached(a)) return false;
    ++a.diag.NumErrors;
    return true;
}

void NoteErrorLimit(Assembler& a) {
    if (a.diag.NumErrors != a.opt.errorLimit) return;
    // A line of its own, on the console and in the listing; no record, as
    // it reports on the run, not on a source line.
    const std::string line = Format("Error limit reached: %u errors.\n", a.diag.NumErrors);
    a.console.Out(line);
    if (a.lst.ToFile()) a.lst.outFile->Write(line);
}

void Error(Assembler& a, int number) {
    i80::DiscardLine(a);
    if (CountError(a)) {
        a.diag.reporting = number >= 1 && number <= 28 ? number : -1;
        Warning(a, (number >= 1 && number <= 28) ? i80::ErrorMssg[number] : "Internal error");
        NoteErrorLimit(a);
    }
    if (number == 10) ExitRun(4);
}

void Warning(Assembler& a, const char* text) {
    SourceStack& s = a.src;
    if (s.FSP < 0) {
        Report(a, Format("VK%02d : %s.\n", 80, text), "", 0, "", Format("%s.", text));
        Record(a, "", 0, "", text);
        return;
    }
    const SourceEntry& top = s.FileStack[s.FSP];
    const char* buffer = s.LineBuffer;
    size_t length = std::strlen(buffer);
    const char* input = i80::ScanPosition(a);
    std::string echo;
    if (input > buffer && input <= buffer + length) {
        // A statement whose line has been read to its end has its position
        // at the line feed, so the mark closes the echo line.
        size_t pos = static_cast<size_t>(input - buffer);
        if (pos == length && length > 0 && buffer[length - 1] == '\n') --pos;
        AppendF(echo, "%u:", static_cast<unsigned>(top.line));
        echo.append(buffer, pos);
        echo += "<<";
        echo.append(buffer + pos);  // the character at the position and the rest
    } else {
        AppendF(echo, "%u:%s", static_cast<unsigned>(top.line), buffer);
    }
    const SourceEntry& file = s.FileStack[InnermostFile(s)];
    const int line = static_cast<int>(file.line);
    const std::string macro = top.IsMacro() ? top.name : std::string();
    if (a.opt.errorFormat != ErrorFormat::Velk)
        a.console.Out(OneLine(a, file.name, line, macro, Format("%s.", text), a.diag.reporting == 0));
    ReportLine(a, echo);
    ReportLine(a, top.IsMacro() ? Format("\"%s\",%d (%s) : %s.\n", file.name.c_str(), line, macro.c_str(), text)
                                : Format("\"%s\",%d : %s.\n", file.name.c_str(), line, text));
    Record(a, file.name, line, macro, text);
}

void NoteFirstUse(Assembler& a, const SymbolRecord& record) {
    const SourceStack& s = a.src;
    if (s.FSP < 0) return;
    const SourceEntry& e = s.FileStack[InnermostFile(s)];
    if (e.IsMacro()) return;
    a.diag.firstUses.push_back({&record, FirstUse{e.name, static_cast<int>(e.line)}});
}

void ReportUndefinedLabel(Assembler& a, const std::string& file, int line, const SymbolRecord& record) {
    if (!CountError(a)) return;
    a.diag.reporting = 15;
    const std::string text = Format("Undefined label %s", record.name());
    const std::string native = Format("File %s, Line %d : %s\n", file.c_str(), line, text.c_str());
    Diagnostics& d = a.diag;
    if (d.firstUseIndex.size() != d.firstUses.size()) {
        d.firstUseIndex.clear();
        for (size_t i = 0; i < d.firstUses.size(); ++i) d.firstUseIndex.emplace(d.firstUses[i].first, i);
    }
    auto use = d.firstUseIndex.find(&record);
    const FirstUse* first = use != d.firstUseIndex.end() ? &d.firstUses[use->second].second : nullptr;
    if (first) Report(a, native, first->file, first->line, "", text);
    else Report(a, native, file, line, "", text);
    if (DiagnosticRecord* r = Record(a, file, line, "", text.c_str()); r && first) {
        r->useFile = first->file;
        r->useLine = first->line;
    }
    NoteErrorLimit(a);
}

}  // namespace velk

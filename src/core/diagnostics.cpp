#include "core/diagnostics.h"

#include <cstring>
#include <string>

#include "core/assembler.h"
#include "i80/target.h"

namespace velk {

void ExitRun(int code) { throw RunExit{code}; }

namespace {

// Writes one report line to standard output and, when the listing is a
// file, into the listing as well.
void ReportLine(Assembler& a, const std::string& line) {
    a.console.Out(line);
    if (a.lst.ToFile()) {
        a.lst.outFile->Write(line);
        NewLine(a);
    }
}

int InnermostFile(const SourceStack& s) {
    int i = s.FSP;
    while (i > 0 && s.FileStack[i].IsMacro()) --i;
    return i;
}

}  // namespace

void Record(Assembler& a, std::string file, int line, std::string macro, const char* text) {
    Diagnostics& d = a.diag;
    const int number = d.reporting;
    d.reporting = 0;
    if (!d.keepRecords || d.records.size() >= Diagnostics::kMaxRecords) return;
    d.records.push_back({std::move(file), line, std::move(macro), number > 0 ? number : 0, text, a.Pass + 1,
                         number == 0});
}

void Error(Assembler& a, int number) {
    ++a.diag.NumErrors;
    i80::DiscardLine(a);
    a.diag.reporting = number >= 1 && number <= 28 ? number : -1;
    Warning(a, (number >= 1 && number <= 28) ? i80::ErrorMssg[number] : "Internal error");
    if (number == 10) ExitRun(4);
}

void Warning(Assembler& a, const char* text) {
    SourceStack& s = a.src;
    if (s.FSP < 0) {
        std::string line = Format("VK%02d : %s.\n", 80, text);
        a.console.Out(line);
        if (a.lst.ToFile()) a.lst.outFile->Write(line);
        Record(a, "", 0, "", text);
        return;
    }
    const SourceEntry& top = s.FileStack[s.FSP];
    const char* buffer = s.LineBuffer;
    size_t length = std::strlen(buffer);
    const char* input = a.scan.input;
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
    ReportLine(a, echo);
    const SourceEntry& file = s.FileStack[InnermostFile(s)];
    if (top.IsMacro()) {
        ReportLine(a, Format("\"%s\",%u (%s) : %s.\n", file.name.c_str(), static_cast<unsigned>(file.line),
                             top.name.c_str(), text));
        Record(a, file.name, file.line, top.name, text);
    } else {
        ReportLine(a, Format("\"%s\",%u : %s.\n", file.name.c_str(), static_cast<unsigned>(file.line), text));
        Record(a, file.name, file.line, "", text);
    }
}

}  // namespace velk

#include "core/options.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/assembler.h"
#include "core/output_writers.h"
#include "i80/target.h"

namespace velk {

namespace {

constexpr const char* kOwnOptions[] = {
    "-c       : Show number of cycles per instruction in listing",
    "-D<name> : Define label, if no name given define DEBUG",
    "-g       : Generate source-level debug information",
    "-h<num>  : Specify height of page for listing",
    "-i       : Ignore case in opcodes",
    "-I<path> : Specify include file path string",
    "-l       : Generate pass 2 listing",
    "-l<name> : Listing file name",
    "-m       : Show macro expansions in listing",
    "-n       : Disable optimizations",
    "-o<name> : Binary/hex output file name",
    "-p       : Generate pass 1 listing",
    "-q       : Quiet mode",
    "-t       : Generate symbol table",
    "-u       : List memory usage map",
    "-v       : Verbose mode",
    "-w<wid>  : Specify listing width, 131 if no number given",
    "-z       : Fill unused memory with zeros",
    "",
};

constexpr int kMaxHelpLines = 30;

// Option letters first (as signed bytes), then "-" before "+", then the text.
int QsortComp(const char* a, const char* b) {
    int d = static_cast<signed char>(a[1]) - static_cast<signed char>(b[1]);
    if (d) return d;
    d = b[0] - a[0];
    if (d) return d;
    return std::strcmp(a, b);
}

std::vector<const char*> OptionHelp() {
    std::vector<const char*> lines;
    for (const char* const* table : {kOwnOptions, i80::MoreOpts, BinMoreOpts}) {
        for (int i = 0; table[i][0] != '\0' && lines.size() < kMaxHelpLines; ++i) lines.push_back(table[i]);
    }
    std::sort(lines.begin(), lines.end(), [](const char* x, const char* y) { return QsortComp(x, y) < 0; });
    return lines;
}

std::string UsageLetters() {
    std::string text = "-", plus;
    char last = 0, lastPlus = 0;
    for (const char* line : OptionHelp()) {
        if (line[0] == '-' && line[1] != last) text += (last = line[1]);
        if (line[0] == '+' && line[1] != lastPlus) plus += (lastPlus = line[1]);
    }
    if (!plus.empty()) text += " +" + plus;
    return text;
}

void AppendIncludePath(Options& o, const std::string& path) {
    if (o.includePath.size() > 1) o.includePath += ';';
    o.includePath += path;
    if (o.includePath.size() > 255) o.includePath.resize(255);
}

// Reads decimal digits at p; saturates instead of overflowing.
long Digits(const char*& p) {
    long v = 0;
    while (*p >= '0' && *p <= '9') {
        if (v < 100000000) v = v * 10 + (*p - '0');
        ++p;
    }
    return v;
}

// Converts like the scan format "%li" into 32 bits: blanks, an optional
// sign, 0x hexadecimal, a leading 0 octal, else decimal; the digits
// accumulate modulo 2^32, as expression values wrap. False when no digit
// is there.
bool ConvertNumber(const char* p, int32_t& value) {
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    uint32_t base = 10, v = 0;
    bool any = false;
    if (*p == '0') {
        any = true;
        base = 8;
        if (*++p == 'x' || *p == 'X') {
            base = 16;
            ++p;
        }
    }
    for (;; ++p) {
        uint32_t d;
        if (*p >= '0' && *p <= '9') d = static_cast<uint32_t>(*p - '0');
        else if (*p >= 'a' && *p <= 'f') d = static_cast<uint32_t>(*p - 'a' + 10);
        else if (*p >= 'A' && *p <= 'F') d = static_cast<uint32_t>(*p - 'A' + 10);
        else break;
        if (d >= base) break;
        v = v * base + d;
        any = true;
    }
    if (!any) return false;
    value = static_cast<int32_t>(negative ? 0u - v : v);
    return true;
}

void DefineFromCommandLine(Assembler& a, const char* text) {
    if (*text == '\0') {
        SetIdentifier(a, "DEBUG", 1, Fixed, 0x50);
        return;
    }
    const char* eq = std::strchr(text, '=');
    std::string name = eq ? std::string(text, static_cast<size_t>(eq - text)) : std::string(text);
    int32_t value = 1;
    if (eq && !ConvertNumber(eq + 1, value)) return;
    SetIdentifier(a, name, value, Fixed, 0x50);
}

}  // namespace

int UnknownOption(Assembler& a, std::string_view option) {
    PrintBanner(a);
    a.Printf("Unknown option %.*s.\n", static_cast<int>(option.size()), option.data());
    PrintUsage(a);
    return 1;
}

namespace {

int FullHelp(Assembler& a) {
    PrintBanner(a);
    PrintUsage(a);
    PrintOptionList(a);
    return 1;
}

// One "-" argument; returns -1 to go on, else an exit code.
int MinusArgument(Assembler& a, const char* arg) {
    Options& o = a.opt;
    for (const char* p = arg + 1; *p;) {
        const char letter = *p++;
        switch (letter) {
        case '?': return FullHelp(a);
        case 'c': o.ShowCycles = 1; o.LeftOffset += 5; break;
        case 'D':
        case 'd': DefineFromCommandLine(a, p); return -1;
        case 'g': o.debugInfo = 1; break;
        case 'h':
            if (*p >= '0' && *p <= '9') {
                long v = Digits(p);
                o.NumLines = (v >= 1 && v <= 19) ? 20 : static_cast<int>(v);
            } else {
                a.Printf("Page length missing after -h.\n");
            }
            break;
        case 'i': o.ignoreCase = true; break;
        case 'I': AppendIncludePath(o, p); return -1;
        case 'l':
            if (*p) {
                o.listFileName = p;
                return -1;
            }
            ++o.ListPass2;
            break;
        case 'm': o.macroExpand = 1; break;
        case 'n': o.NoOpt = 1; break;
        case 'o': o.binFileName = p; return -1;
        case 'p': ++o.Listing; break;
        case 'q': o.Quiet = 1; break;
        case 's':
            o.SRecords = 1;
            if (*p >= '0' && *p <= '9') {
                int d = *p++ - '0';
                o.SRecords = d < 3 ? d : 0;
            }
            break;
        case 't': o.Table = 1; break;
        case 'u': o.usageMap = 1; break;
        case 'v': o.Verbose = 1; break;
        case 'w':
            if (*p >= '0' && *p <= '9') o.Width = static_cast<int>(std::clamp(Digits(p), 60L, 200L));
            else o.Width = 131;
            break;
        case 'x':
            o.ExtInstr = -1;
            if (*p >= '0' && *p <= '9') {
                int d = *p++ - '0';
                o.ExtInstr = d <= 5 ? d : 0;
            }
            break;
        case 'z': o.Filler = 0; break;
        default: return UnknownOption(a, std::string{'-', letter});
        }
    }
    return -1;
}

int PlusArgument(Assembler& a, const char* arg) {
    for (const char* p = arg + 1; *p; ++p) {
        if (*p == 'q') a.opt.noWarning = 1;
        else if (*p == '?') return FullHelp(a);
        else return UnknownOption(a, std::string{'+', *p});
    }
    return -1;
}

}  // namespace

std::string CutName(const std::string& name, size_t size) {
    return name.size() < size ? name : name.substr(0, size - 1);
}

void PrintBanner(Assembler& a) { a.Printf("%s  %s\n\n", a.lst.ProgramTitle.c_str(), AuthorNotice()); }

void PrintUsage(Assembler& a) { a.Printf("Usage: %s [%s] file\n", i80::Name, UsageLetters().c_str()); }

void PrintOptionList(Assembler& a) {
    a.Printf("\nOptions:\n");
    for (const char* line : OptionHelp()) a.Printf("\t%s.\n", line);
}

int AnalyseArguments(Assembler& a, std::span<const char* const> args) {
    if (args.empty()) {
        PrintBanner(a);
        PrintUsage(a);
        return 1;
    }
    if (std::strcmp(args[0], "?") == 0 || std::strcmp(args[0], "--help") == 0) return FullHelp(a);
    Options& o = a.opt;
    o.listFileName.clear();
    o.binFileName.clear();
    for (const char* arg : args) {
        int rc;
        if (arg[0] == '-' && arg[1] == '-') rc = LongArgument(a, arg);
        else if (arg[0] == '-') rc = MinusArgument(a, arg);
        else if (arg[0] == '+') rc = PlusArgument(a, arg);
        else if (!o.mainFileName.empty()) {
            a.Printf("Only one input file can be specified.\n");
            rc = 1;
        } else {
            o.mainFileName = CutName(arg, static_cast<size_t>(a.profile.maxFileName) + 1);
            rc = -1;
        }
        if (rc >= 0) return rc;
    }
    if (o.mainFileName.empty()) {
        PrintUsage(a);
        return 1;
    }
    if (auto include = a.fs.GetEnv("INCLUDE")) AppendIncludePath(o, *include);
    return -1;
}

}  // namespace velk

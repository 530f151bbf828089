// Command-line options and the names the command line gives.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/fast_paths.h"

namespace velk {

class Assembler;

// How diagnostics read on the console (--error-format): the two-line report,
// or one line as GNU tools or Visual C++ write them.
enum class ErrorFormat { Velk, Gnu, Vc };

struct Options {
    int ShowCycles = 0;
    int LeftOffset = 25;
    int debugInfo = 0;
    int NumLines = 65;
    bool ignoreCase = false;       // -i: keyword look-up ignores the case of A-Z
    std::string includePath = ";";
    int ListPass2 = 0;
    int macroExpand = 0;
    int NoOpt = 0;
    int Listing = 0;               // listing switch of the current pass
    int Quiet = 0;
    int noWarning = 0;
    int SRecords = 0;
    int Table = 0;
    int usageMap = 0;
    int Verbose = 0;
    int Width = 79;
    int ExtInstr = -2;
    int Filler = -1;
    // --limit-expansion-lines: lines macro expansions and included files may
    // deliver in one pass.
    uint64_t expansionLineLimit = 10'000'000;
    // --limit-includes: include directives one pass may carry out.
    uint64_t includeLimit = 100'000;
    // --limit-errors: errors a run reports; the one that reaches it ends
    // the pass.
    uint64_t errorLimit = 10'000;
    // --fast-paths=LIST: the fast paths this run may take (all by default;
    // --pass2-reuse and --parse-memo are older names for some of them).
    FastPaths fastPaths;
    // Where the location counter starts in each pass (the library's
    // "assemble at an address").
    int32_t origin = 0;
    // --limit-placed-bytes: bytes one pass may place (256 times the image).
    uint64_t placedByteLimit = uint64_t{256} * 65536;
    std::string mainFileName;      // as shown and used to derive names
    std::string sourceName;        // as the source file is opened
    std::string listFileName;
    std::string binFileName;
    std::string debugName;
    // --error-format: the console's form of each report (the listing keeps
    // the two-line form).
    ErrorFormat errorFormat = ErrorFormat::Velk;
    // --deps: where the make rules go; empty for none.
    std::string depsFileName;
    // The debugger's and the machines' files, each written after a pass 2
    // without errors; an empty name writes none.
    std::string sldFileName;       // --sld: source-level debugging data
    std::string snaFileName;       // --sna: ZX Spectrum 48K snapshot
    uint16_t snaStack = 0xFF00;    // --sna-sp: the stack pointer below which the start is pushed
    std::string tapFileName;       // --tap: ZX Spectrum tape with a BASIC loader
    std::string tapName;           // its ",name=" (tapNamed), else made from the file name
    bool tapNamed = false;
    std::string msxRomFileName;    // --msx-rom: MSX cartridge image
    std::string trs80CmdFileName;  // --trs80-cmd: TRS-80 load module
};

// The names of the debugger's and the machines' files asked for.
inline std::vector<const std::string*> AddedOutputNames(const Options& o) {
    std::vector<const std::string*> names;
    for (const std::string* name :
         {&o.sldFileName, &o.snaFileName, &o.tapFileName, &o.msxRomFileName, &o.trs80CmdFileName})
        if (!name->empty()) names.push_back(name);
    return names;
}

// Reads the arguments (without the program name). Returns -1 when the run
// goes on, else the exit code after a usage, help or argument message.
int AnalyseArguments(Assembler& a, std::span<const char* const> args);

// A long option (an argument that starts with "--"): -1 when taken, else
// the exit code: 0 after --version, 1 after "Unknown option" with the
// argument for a name or value we do not take.
int LongArgument(Assembler& a, const char* arg);
// Prints the banner, "Unknown option" with the option as written (a sign
// and a letter, or a whole long option), and the usage; the exit code.
int UnknownOption(Assembler& a, std::string_view option);

// Prints the banner line ("%s  %s\n\n").
void PrintBanner(Assembler& a);
void PrintUsage(Assembler& a);
void PrintOptionList(Assembler& a);

// Copies at most size-1 characters (the fixed name-buffer rule).
std::string CutName(const std::string& name, size_t size);

}  // namespace velk

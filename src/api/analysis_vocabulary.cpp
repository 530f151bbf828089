// The words an editor offers: the mnemonics a processor level accepts, found
// by assembling every instruction of the keyword table with a set of operand
// forms at that level, the directives, and the level's registers and
// conditions.
#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "api/analysis.h"
#include "core/assembler.h"
#include "i80/encoders.h"
#include "i80/keywords.h"

namespace velk::api {

namespace {

// Between them, one form of every instruction at every level that has it.
constexpr const char* kOperandForms[] = {
    "",       "b",      "a",     "0",        "$",        "bc",       "a,b",   "hl,bc", "0,b",   "nz,$",
    "de,hl",  "af,af'", "(sp),hl", "a,(0)",  "a,(c)",    "(0),a",    "(c),a", "(c)",   "(hl)",  "a,0",
};
constexpr size_t kForms = sizeof kOperandForms / sizeof kOperandForms[0];

bool IsInstruction(const i80::KeywordRow& row) { return row.cyclesZ80 != 0 || row.handler == i80::Set; }

// jr and djnz assemble at the 8080 levels as the absolute jumps that stand
// in for them there; the levels themselves have no relative jump.
bool RelativeJump(const i80::KeywordRow& row) { return row.handler == i80::Jump && row.value != 0; }

// The instruction rows of which at least one form assembles at `level`.
std::vector<std::string> AcceptedMnemonics(int level) {
    std::vector<const i80::KeywordRow*> rows;
    std::string source;
    for (int i = 0; i < i80::kNamedRows; ++i) {
        const i80::KeywordRow& row = i80::LookupTable[i];
        if (!IsInstruction(row) || (level < 2 && RelativeJump(row))) continue;
        rows.push_back(&row);
        for (const char* form : kOperandForms) source += std::string("\t") + row.name + " " + form + "\n";
    }
    MemoryFileSystem fs;
    fs.files["probe.asm"] = source;
    StringConsole console;
    auto a = std::make_unique<Assembler>(kVelkProfile, console, fs);
    a->diag.keepRecords = true;
    const std::string levelOption = "-x" + std::to_string(level);
    const char* args[] = {levelOption.c_str(), "-onul", "probe.asm"};
    run(*a, std::span<const char* const>(args, 3));
    std::set<int> failed;
    for (const DiagnosticRecord& r : a->diag.records)
        if (!r.warning && r.line > 0) failed.insert(r.line);
    std::vector<std::string> accepted;
    for (size_t i = 0; i < rows.size(); ++i) {
        for (size_t form = 0; form < kForms; ++form) {
            if (!failed.count(static_cast<int>(i * kForms + form + 1))) {
                accepted.emplace_back(rows[i]->name);
                break;
            }
        }
    }
    return accepted;
}

struct LevelWord {
    const char* name;
    int lowest;     // the lowest level that has it
    bool indexByte; // only at the levels with index-byte registers (3 and 5)
};

constexpr LevelWord kRegisters[] = {
    {"a", 0, false},   {"b", 0, false},   {"c", 0, false},   {"d", 0, false},   {"e", 0, false},
    {"h", 0, false},   {"l", 0, false},   {"bc", 0, false},  {"de", 0, false},  {"hl", 0, false},
    {"sp", 0, false},  {"af", 0, false},  {"af'", 2, false}, {"i", 2, false},   {"r", 2, false},
    {"ix", 2, false},  {"iy", 2, false},  {"ixh", 3, true},  {"ixl", 3, true},  {"iyh", 3, true},
    {"iyl", 3, true},  {"xh", 3, true},   {"xl", 3, true},   {"yh", 3, true},   {"yl", 3, true},
};

constexpr const char* kConditions[] = {"nz", "z", "nc", "c", "po", "pe", "p", "m", "nv", "v", "ns", "s"};

// The scanner's own words: registers, conditions and the words of operands.
constexpr const char* kScannerWords[] = {
    "a",  "af",  "align", "b",  "bc", "c",  "d",   "db",  "dd", "de", "ds",     "dw", "e",  "end", "h",
    "hi", "hl",  "i",     "ix", "ixh", "ixl", "iy", "iyh", "iyl", "l", "label", "lo", "m",  "nc",  "ns",
    "nv", "nz",  "p",     "pe", "po", "r",  "s",   "sp",  "struct", "v", "xh", "xl", "yh", "yl", "z"};

bool SameIgnoringCase(std::string_view x, const char* y) {
    size_t i = 0;
    for (; i < x.size() && y[i]; ++i) {
        char c = x[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        if (c != y[i]) return false;
    }
    return i == x.size() && y[i] == 0;
}

}  // namespace

bool IsKeyword(std::string_view word) {
    for (const char* w : kScannerWords)
        if (SameIgnoringCase(word, w)) return true;
    for (int i = 0; i < i80::kNamedRows; ++i)
        if (SameIgnoringCase(word, i80::LookupTable[i].name)) return true;
    return false;
}

Vocabulary VocabularyFor(int level) {
    Vocabulary v;
    v.mnemonics = AcceptedMnemonics(level);
    for (int i = 0; i < i80::kNamedRows; ++i) {
        const i80::KeywordRow& row = i80::LookupTable[i];
        if (row.cyclesZ80 == 0) v.directives.emplace_back(row.name);
    }
    for (const LevelWord& w : kRegisters) {
        const bool has = w.indexByte ? (level == 3 || level == 5) : level >= w.lowest;
        if (has) v.registers.emplace_back(w.name);
    }
    v.conditions.assign(std::begin(kConditions), std::end(kConditions));
    return v;
}

}  // namespace velk::api

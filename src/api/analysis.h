// An analysis of one run for an editor: the run's reports, what every
// statement produced (address, bytes, cycles) and where each name is defined
// and used, collected through the run's observer while it assembles. The
// run reads open documents first and the disk after them, and writes nothing.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/diagnostics.h"

namespace velk::api {

// A place in a source file: line from 1, column and length in bytes of the
// line (0 and 0 when the place is the whole line).
struct Site {
    std::string file;  // as the run names it (relative to the base directory, or absolute)
    int line = 0;
    int column = 0;
    int length = 0;
    bool operator==(const Site&) const = default;
};

enum class NameKind { Label, Equate, Variable, Macro, Structure, Member, Predefined };
const char* NameKindText(NameKind kind);

// The first bytes of a statement, held in place: a run keeps one record per
// statement, and an allocation for each would be much of an analysis' time.
class StatementBytes {
public:
    static constexpr int kCapacity = 32;
    using value_type = uint8_t;
    using iterator = const uint8_t*;
    using const_iterator = const uint8_t*;
    void push_back(uint8_t b) {
        if (size_ < kCapacity) data_[size_++] = b;
    }
    const uint8_t* begin() const { return data_.data(); }
    const uint8_t* end() const { return data_.data() + size_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    friend bool operator==(const StatementBytes& a, const std::vector<uint8_t>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    std::array<uint8_t, kCapacity> data_{};
    uint8_t size_ = 0;
};

struct StatementInfo {
    // The line of the source file the statement belongs to; a line of a
    // macro expansion belongs to the line that invoked the macro. The name
    // is shared by the statements of a file.
    std::shared_ptr<const std::string> file;
    int line = 0;
    bool expansion = false;
    std::string text;  // lines of an expansion: the line as expanded
    int32_t address = 0;
    int segment = 0;   // 0 code, 1 data, 2 bss
    int byteCount = 0;
    StatementBytes bytes;  // the first kMaxBytes of them (none in bss)
    int cycles = 0;              // 0 none, 99 no fixed count
    bool valueForm = false;      // the listing shows a value instead of the address
    int32_t value = 0;
    bool hasLabel = false;
    std::string include;  // an include statement: the file it found
    bool more = false;    // the expansion goes on past this line, which is the last one kept
    // Pass 1 read a name not yet defined here: unless pass 2 ran, the bytes
    // hold placeholders where the name's value belongs.
    bool unresolved = false;
    static constexpr int kMaxBytes = StatementBytes::kCapacity;
    // The lines kept of one expansion of a macro invocation.
    static constexpr int kMaxExpansionLines = 100;
};

struct NameInfo {
    std::string name;
    int32_t value = 0;
    NameKind kind = NameKind::Label;
    std::vector<Site> definitions;  // in the order the run met them
    // Made by an expansion: a macro's local name with the expansion's
    // number ("wait0001"); no source line writes it.
    bool generated = false;
};

// A macro definition read from a source file: its header line, its endm
// line, and the names its header and local lines give.
struct MacroInfo {
    std::string name;
    std::string file;
    int line = 0;
    int endLine = 0;
    std::vector<std::string> parameters;
    std::vector<std::string> locals;
};

struct Analysis {
    int exitCode = 0;
    std::string console;  // what the run printed (argument messages and the like)
    std::vector<DiagnosticRecord> diagnostics;
    std::vector<StatementInfo> statements;  // of the last pass that ran
    std::vector<NameInfo> names;            // sorted by name
    // Uses of names: in operands as the run read them, and in the bodies of
    // macro definitions as written (parameters and local names left out).
    std::vector<std::pair<std::string, Site>> references;
    std::vector<MacroInfo> macros;  // in the order defined
    std::vector<std::string> files;  // the source files the run read, main file first
    std::vector<std::string> missing;  // absolute paths it looked for and did not find, sorted
    int level = 0;                   // the processor level (0 8080 ... 5 Z280)
    bool ignoreCase = false;

    const NameInfo* Find(std::string_view name) const;
    // The statements of one source line, in the order they were assembled.
    std::vector<const StatementInfo*> StatementsAt(const std::string& file, int line) const;
    // Uses of `name` (its definitions not included).
    std::vector<Site> References(std::string_view name) const;
    // The name defined or used at the place, when the run saw one there.
    std::optional<std::string> NameAt(const std::string& file, int line, int column) const;
    // The macro whose definition holds the line, if any.
    const MacroInfo* MacroAt(const std::string& file, int line) const;
};

// The files a run reads: documents held in memory (by absolute path) first,
// the disk after them; relative names are taken relative to `base`. Only
// regular files are read from the disk.
struct Sources {
    std::string base;
    std::map<std::string, std::string> documents;
    // Documents the caller holds, looked up while a run reads them, so that
    // many open documents are not copied for every run; null for none.
    std::function<const std::string*(const std::string& path)> held;
    // The absolute, lexically normalised path of a name the run uses.
    std::string PathOf(const std::string& name) const;
    // The document at an absolute path, or null when there is none.
    const std::string* Document(const std::string& path) const;
};

// Runs the assembler with `arguments` (as the command line takes them,
// without the source name) over `mainFile` and collects the analysis.
// Bounds on runaway sources apply as on the command line, tightened for an
// editor unless the arguments set them.
Analysis Analyse(const std::vector<std::string>& arguments, const std::string& mainFile, const Sources& sources);

// What may be written where: the mnemonics the level accepts, the
// directives, the registers and conditions of the level.
struct Vocabulary {
    std::vector<std::string> mnemonics;
    std::vector<std::string> directives;
    std::vector<std::string> registers;
    std::vector<std::string> conditions;
};
Vocabulary VocabularyFor(int level);
// Whether the assembler reads `word` as a keyword at some level and in some
// case: a mnemonic or directive, a register, a condition or another word
// of its operands ("hi", "label", ...). Such a word is never a name.
bool IsKeyword(std::string_view word);

// Normalises "a/./b/../c" to "a/c" and joins a relative name to a base.
std::string NormalisePath(const std::string& path);

}  // namespace velk::api

// The instruction reference as data: every statement form the assembler
// accepts, found by trying operand combinations at every level, with what
// each level makes of it.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "probe.h"

namespace velk::instref {

// What one form assembles to at one level, as the reference shows it.
struct Encoding {
    // One entry per byte: "DD", "7E", an operand ("n", "d", "e", "lo",
    // "hi") or an opcode with a field ("46+8b"); a repeated statement ends
    // with "(n times)".
    std::vector<std::string> bytes;
    std::string cycles;  // "19", "[ ]" (no fixed count), "4·n"
    bool operator==(const Encoding&) const = default;
};

struct Form {
    std::string text;  // symbolic: "ld a,(ix+d)"
    std::array<std::optional<Encoding>, kLevelCount> levels;
    std::vector<std::string> aliases;  // other spellings with the same result everywhere
};

// A mnemonic with the other names the keyword table gives it.
struct Mnemonic {
    std::string name;
    std::vector<std::string> synonyms;
    std::vector<Form> forms;
    // Set when the mnemonic takes a list of operands: the first list form
    // found, and whether its statements are placed in the reverse order.
    std::string listExample;
    bool listReversed = false;
};

struct Family {
    std::string title;
    std::vector<Mnemonic> mnemonics;
};

// A jump or call written in a way the optimiser may change.
struct OptimisedCase {
    std::string target;  // what kind of target the case shows
    Form form;
};

struct Reference {
    std::vector<Family> families;
    std::vector<OptimisedCase> optimised;
};

// Tries every form on `jobs` threads (at least one).
Reference BuildReference(unsigned jobs);

}  // namespace velk::instref

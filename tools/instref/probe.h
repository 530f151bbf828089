// Assembling statements in memory through the assembler's own entry, and
// reading back what a person would see: the error reports, the bytes and the
// cycle count of the listing.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velk::instref {

// The processor levels of the -x option, 0 (8080) to 5 (Z280).
inline constexpr int kLevelCount = 6;

// How a run treats jumps: with optimisation on (the default), jp, jr, djnz
// and call may change their form; -n keeps every statement as written.
enum class Jumps { AsWritten, Optimised };

// One statement's outcome in a run of its own at address 0.
struct Listed {
    std::string bytes;  // what the statement placed in memory
    int cycles = 0;     // the listing's count: 0 none, 99 no fixed count
};

// Runs pass 1 over `lines` (one statement each) and returns, per line, the
// number of the first error reported for it, or 0. A line whose statement
// pass 1 accepts may still fail in pass 2.
std::vector<int> FirstPassErrors(const std::vector<std::string>& lines, int level, Jumps jumps);

// Assembles `line` alone at address 0 with a listing. Empty when the run
// reports an error or the statement places no byte.
std::optional<Listed> AssembleAlone(const std::string& line, int level, Jumps jumps);

}  // namespace velk::instref

// Output of lalrgen: the C++ source with the engine's tables and the text
// report of states, actions and conflicts.
#pragma once

#include <string>

#include "automaton.h"
#include "grammar.h"
#include "tables.h"

namespace lalrgen {

struct OutputNames {
    std::string header = "i80/grammar.h";         // included by the source
    std::string table = "velk::i80::kGrammar";    // qualified LrTables name
    std::string grammarFile = "grammar.txt";      // named in the comments
};

// Returns false with a message when a number does not fit the table layout.
bool EmitSource(const Grammar& grammar, const Tables& tables,
                const OutputNames& names, std::string& out, std::string& error);

std::string EmitReport(const Grammar& grammar, const Automaton& automaton,
                       const Tables& tables);

}  // namespace lalrgen

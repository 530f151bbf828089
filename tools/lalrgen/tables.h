// Parse tables as the engine reads them, and the conflicts found while
// filling them.
//
// Per state: the terminal shifts, the gotos, and one default reduction
// (-1 = error). A state with several reductions takes the rule that wins
// the most lookaheads as default and lists (lookahead, rule) entries for the
// others. Where two rules want one lookahead the lower-numbered rule wins;
// where a shift and a reduction meet the shift wins.
#pragma once

#include <utility>
#include <vector>

#include "automaton.h"
#include "grammar.h"

namespace lalrgen {

struct StateTable {
    std::vector<std::pair<int, int>> shifts;   // (terminal, target)
    std::vector<std::pair<int, int>> reduces;  // (terminal, rule)
    std::vector<std::pair<int, int>> gotos;    // (nonterminal, target)
    int defaultRule = -1;
};

struct Conflict {
    int state = 0;
    int terminal = 0;
    bool shift = false;      // a shift-reduce conflict (the shift wins)
    std::vector<int> rules;  // the rules that want the lookahead, ascending
};

struct Tables {
    std::vector<StateTable> states;
    std::vector<Conflict> conflicts;
    int reduceReduce = 0;  // (state, lookahead) pairs with several rules
    int shiftReduce = 0;   // (state, lookahead) pairs with shift and rule
};

Tables BuildTables(const Grammar& grammar, const Automaton& automaton);

}  // namespace lalrgen

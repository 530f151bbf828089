// The LR(0) automaton of a grammar and its LALR(1) lookaheads.
//
// State 0 is the closure of the start rule (rule 0) itself; there is no
// augmented start rule, so reducing rule 0 is the accept action. The
// lookahead of rule 0 is the end marker, terminal number TerminalCount().
#pragma once

#include <compare>
#include <cstdint>
#include <vector>

#include "grammar.h"

namespace lalrgen {

struct Item {
    int rule = 0;
    int dot = 0;
    auto operator<=>(const Item&) const = default;
};

struct Transition {
    int symbol = 0;
    int target = 0;
};

struct State {
    std::vector<Item> kernel;          // sorted
    std::vector<Item> items;           // kernel first, then the closure
    std::vector<Transition> transitions;  // ascending by symbol
    int accessSymbol = -1;             // symbol that enters the state
};

// A set of terminals plus the end marker.
class TerminalSet {
public:
    explicit TerminalSet(int size = 0) : words_((size + 63) / 64, 0) {}
    void Insert(int t) { words_[t / 64] |= uint64_t{1} << (t % 64); }
    bool Contains(int t) const { return (words_[t / 64] >> (t % 64)) & 1; }
    void UnionWith(const TerminalSet& other) {
        for (size_t i = 0; i < words_.size(); ++i) words_[i] |= other.words_[i];
    }

private:
    std::vector<uint64_t> words_;
};

struct Reduction {
    int rule = 0;
    TerminalSet lookahead;
};

struct Automaton {
    std::vector<State> states;
    std::vector<std::vector<Reduction>> reductions;  // per state, by rule
};

// Builds the LR(0) states, then the LALR(1) lookahead of every reduction.
Automaton BuildAutomaton(const Grammar& grammar);

}  // namespace lalrgen

// Fills the compact parse tables from the automaton and records conflicts.
#include "tables.h"

#include <algorithm>

namespace lalrgen {
namespace {

// Entries keep the order of state.transitions. This has to run before ResolveLookaheads, which
// finds shift conflicts by searching table.shifts.
void AddTransitions(const Grammar& grammar, const State& state,
                    StateTable& table) {
    for (const Transition& t : state.transitions) {
        if (grammar.IsTerminal(t.symbol))
            table.shifts.push_back({t.symbol, t.target});
        else
            table.gotos.push_back({grammar.NonterminalOf(t.symbol), t.target});
    }
}

bool Shifts(const StateTable& table, int terminal) {
    for (auto [t, target] : table.shifts)
        if (t == terminal) return true;
    return false;
}

// The rule chosen for each terminal (-1 none), recording conflicts.
std::vector<int> ResolveLookaheads(const Grammar& grammar, int state,
                                   const std::vector<Reduction>& reductions,
                                   const StateTable& table, Tables& tables) {
    std::vector<int> chosen(grammar.TerminalCount(), -1);
    for (int t = 0; t < grammar.TerminalCount(); ++t) {
        Conflict conflict{state, t, Shifts(table, t), {}};
        for (const Reduction& reduction : reductions)  // ascending rules
            if (reduction.lookahead.Contains(t))
                conflict.rules.push_back(reduction.rule);
        if (conflict.rules.empty()) continue;
        // The two counters are independent: a terminal with a shift and two rules raises both, yet
        // adds a single Conflict, so the counters can sum to more than conflicts.size().
        if (conflict.rules.size() > 1) ++tables.reduceReduce;
        if (conflict.shift) ++tables.shiftReduce;
        // When a shift wins, the entry stays -1, so the losing rule gains no count in
        // ChooseDefault and no explicit reduce entry.
        if (!conflict.shift) chosen[t] = conflict.rules.front();
        if (conflict.shift || conflict.rules.size() > 1)
            tables.conflicts.push_back(std::move(conflict));
    }
    return chosen;
}

// Needs at least one reduction, since front() on an empty vector is undefined; BuildTables skips
// such states first. With chosen {2, 5, 5, -1}, rule 5 wins by two to one; with {2, 5}, the tie
// stays with rule 2.
int ChooseDefault(const std::vector<Reduction>& reductions,
                  const std::vector<int>& chosen) {
    int best = reductions.front().rule;
    long bestCount = -1;
    for (const Reduction& reduction : reductions) {  // ascending: ties keep low
        long count = std::count(chosen.begin(), chosen.end(), reduction.rule);
        if (count > bestCount) {
            best = reduction.rule;
            bestCount = count;
        }
    }
    return best;
}

}  // namespace

Tables BuildTables(const Grammar& grammar, const Automaton& automaton) {
    Tables tables;
    tables.states.resize(automaton.states.size());
    for (size_t s = 0; s < automaton.states.size(); ++s) {
        StateTable& table = tables.states[s];
        AddTransitions(grammar, automaton.states[s], table);
        const std::vector<Reduction>& reductions = automaton.reductions[s];
        // Runs even for a single reduction, whose chosen list goes unused, because shift conflicts
        // are recorded here.
        std::vector<int> chosen = ResolveLookaheads(
            grammar, static_cast<int>(s), reductions, table, tables);
        // The state keeps defaultRule at -1, meaning error.
        if (reductions.empty()) continue;
        table.defaultRule = reductions.size() == 1
                                ? reductions.front().rule
                                : ChooseDefault(reductions, chosen);
        if (reductions.size() == 1) continue;
        // Entries come out in ascending terminal order. A terminal left at -1 gets none, just like
        // one covered by the default.
        for (int t = 0; t < grammar.TerminalCount(); ++t)
            if (chosen[t] >= 0 && chosen[t] != table.defaultRule)
                table.reduces.push_back({t, chosen[t]});
    }
    return tables;
}

}  // namespace lalrgen

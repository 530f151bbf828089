// LR(0) construction and the DeRemer-Pennello computation of LALR(1)
// lookaheads: Read sets over the "reads" relation, Follow sets over the
// "includes" relation, and lookaheads collected through "lookback".
#include "automaton.h"

#include <algorithm>
#include <climits>
#include <map>

namespace lalrgen {
namespace {

std::vector<Item> Closure(const Grammar& grammar,
                          const std::vector<Item>& kernel) {
    std::vector<Item> items = kernel;
    std::vector<bool> added(grammar.nonterminals.size(), false);
    for (size_t i = 0; i < items.size(); ++i) {
        const Rule& rule = grammar.rules[items[i].rule];
        if (items[i].dot >= static_cast<int>(rule.rhs.size())) continue;
        int symbol = rule.rhs[items[i].dot];
        if (grammar.IsTerminal(symbol)) continue;
        int nonterminal = grammar.NonterminalOf(symbol);
        if (added[nonterminal]) continue;
        added[nonterminal] = true;
        for (int r : grammar.rulesOf[nonterminal]) items.push_back({r, 0});
    }
    return items;
}

void BuildStates(const Grammar& grammar, Automaton& automaton) {
    std::map<std::vector<Item>, int> stateOf;
    auto addState = [&](std::vector<Item> kernel, int accessSymbol) {
        auto [it, added] =
            stateOf.emplace(kernel, static_cast<int>(automaton.states.size()));
        if (added) {
            State state;
            state.kernel = std::move(kernel);
            state.accessSymbol = accessSymbol;
            automaton.states.push_back(std::move(state));
        }
        return it->second;
    };
    addState({{0, 0}}, -1);
    for (size_t s = 0; s < automaton.states.size(); ++s) {
        std::vector<Item> items = Closure(grammar, automaton.states[s].kernel);
        std::map<int, std::vector<Item>> next;  // by symbol, ascending
        for (const Item& item : items) {
            const Rule& rule = grammar.rules[item.rule];
            if (item.dot < static_cast<int>(rule.rhs.size()))
                next[rule.rhs[item.dot]].push_back({item.rule, item.dot + 1});
        }
        std::vector<Transition> transitions;
        for (auto& [symbol, kernel] : next) {
            std::sort(kernel.begin(), kernel.end());
            transitions.push_back({symbol, addState(std::move(kernel), symbol)});
        }
        automaton.states[s].items = std::move(items);
        automaton.states[s].transitions = std::move(transitions);
    }
}

int TargetOf(const State& state, int symbol) {
    for (const Transition& t : state.transitions)
        if (t.symbol == symbol) return t.target;
    return -1;
}

// The digraph algorithm: F(x) = F'(x) united with F(y) for every y that x
// relates to, computed over strongly connected components in one pass.
class Digraph {
public:
    Digraph(const std::vector<std::vector<int>>& relation,
            std::vector<TerminalSet>& sets)
        : relation_(relation), sets_(sets), depth_(relation.size(), 0) {}

    void Run() {
        for (size_t x = 0; x < relation_.size(); ++x)
            if (depth_[x] == 0) Traverse(static_cast<int>(x));
    }

private:
    void Traverse(int x) {
        stack_.push_back(x);
        int d = static_cast<int>(stack_.size());
        depth_[x] = d;
        for (int y : relation_[x]) {
            if (depth_[y] == 0) Traverse(y);
            depth_[x] = std::min(depth_[x], depth_[y]);
            sets_[x].UnionWith(sets_[y]);
        }
        if (depth_[x] != d) return;
        for (;;) {
            int top = stack_.back();
            stack_.pop_back();
            depth_[top] = INT_MAX;
            if (top == x) break;
            sets_[top] = sets_[x];
        }
    }

    const std::vector<std::vector<int>>& relation_;
    std::vector<TerminalSet>& sets_;
    std::vector<int> depth_;
    std::vector<int> stack_;
};

class Lookaheads {
public:
    Lookaheads(const Grammar& grammar, Automaton& automaton)
        : g_(grammar), a_(automaton), setSize_(grammar.TerminalCount() + 1) {}

    void Run() {
        IndexGotos();
        std::vector<TerminalSet> sets = DirectReads();
        Digraph(Reads(), sets).Run();  // sets now hold Read
        std::vector<std::vector<int>> includes;
        std::vector<std::vector<std::pair<int, int>>> lookback;  // per goto
        IncludesAndLookback(includes, lookback);
        Digraph(includes, sets).Run();  // sets now hold Follow
        CollectReductions(sets, lookback);
    }

private:
    struct Goto {
        int state;
        int nonterminal;
        int target;
    };

    void IndexGotos() {
        for (size_t s = 0; s < a_.states.size(); ++s) {
            for (const Transition& t : a_.states[s].transitions) {
                if (g_.IsTerminal(t.symbol)) continue;
                int n = g_.NonterminalOf(t.symbol);
                gotoIndex_[{static_cast<int>(s), n}] =
                    static_cast<int>(gotos_.size());
                gotos_.push_back({static_cast<int>(s), n, t.target});
            }
        }
    }

    std::vector<TerminalSet> DirectReads() const {
        std::vector<TerminalSet> sets(gotos_.size(), TerminalSet(setSize_));
        for (size_t x = 0; x < gotos_.size(); ++x) {
            for (const Transition& t : a_.states[gotos_[x].target].transitions)
                if (g_.IsTerminal(t.symbol)) sets[x].Insert(t.symbol);
        }
        return sets;
    }

    std::vector<std::vector<int>> Reads() const {
        std::vector<std::vector<int>> reads(gotos_.size());
        for (size_t x = 0; x < gotos_.size(); ++x) {
            int r = gotos_[x].target;
            for (const Transition& t : a_.states[r].transitions) {
                if (g_.IsTerminal(t.symbol) ||
                    !g_.nullable[g_.NonterminalOf(t.symbol)])
                    continue;
                reads[x].push_back(
                    gotoIndex_.at({r, g_.NonterminalOf(t.symbol)}));
            }
        }
        return reads;
    }

    bool NullableFrom(const Rule& rule, size_t from) const {
        for (size_t i = from; i < rule.rhs.size(); ++i) {
            int symbol = rule.rhs[i];
            if (g_.IsTerminal(symbol) || !g_.nullable[g_.NonterminalOf(symbol)])
                return false;
        }
        return true;
    }

    // For every goto y = (p', B) and rule B -> X1..Xn: walking X1..Xn from
    // p' gives (p, Xi) includes y where Xi is a nonterminal followed by a
    // nullable rest, and (end state, rule) lookback y.
    void IncludesAndLookback(
        std::vector<std::vector<int>>& includes,
        std::vector<std::vector<std::pair<int, int>>>& lookback) const {
        includes.assign(gotos_.size(), {});
        lookback.assign(gotos_.size(), {});
        for (size_t y = 0; y < gotos_.size(); ++y) {
            for (int r : g_.rulesOf[gotos_[y].nonterminal]) {
                const Rule& rule = g_.rules[r];
                int p = gotos_[y].state;
                for (size_t i = 0; i < rule.rhs.size(); ++i) {
                    int symbol = rule.rhs[i];
                    if (!g_.IsTerminal(symbol) && NullableFrom(rule, i + 1)) {
                        int x = gotoIndex_.at({p, g_.NonterminalOf(symbol)});
                        includes[x].push_back(static_cast<int>(y));
                    }
                    p = TargetOf(a_.states[p], symbol);
                }
                lookback[y].push_back({p, r});
            }
        }
    }

    void CollectReductions(
        const std::vector<TerminalSet>& follow,
        const std::vector<std::vector<std::pair<int, int>>>& lookback) {
        a_.reductions.assign(a_.states.size(), {});
        for (size_t s = 0; s < a_.states.size(); ++s) {
            for (const Item& item : a_.states[s].items) {
                if (item.dot ==
                    static_cast<int>(g_.rules[item.rule].rhs.size()))
                    a_.reductions[s].push_back({item.rule, TerminalSet(setSize_)});
            }
            std::sort(a_.reductions[s].begin(), a_.reductions[s].end(),
                      [](const Reduction& l, const Reduction& r) {
                          return l.rule < r.rule;
                      });
        }
        for (size_t y = 0; y < gotos_.size(); ++y) {
            for (auto [state, rule] : lookback[y])
                FindReduction(state, rule).lookahead.UnionWith(follow[y]);
        }
        for (size_t s = 0; s < a_.states.size(); ++s) {
            for (Reduction& reduction : a_.reductions[s])
                if (reduction.rule == 0)
                    reduction.lookahead.Insert(g_.TerminalCount());
        }
    }

    Reduction& FindReduction(int state, int rule) {
        for (Reduction& reduction : a_.reductions[state])
            if (reduction.rule == rule) return reduction;
        return a_.reductions[state].front();  // unreachable: lookback is exact
    }

    const Grammar& g_;
    Automaton& a_;
    int setSize_;
    std::vector<Goto> gotos_;
    std::map<std::pair<int, int>, int> gotoIndex_;
};

}  // namespace

Automaton BuildAutomaton(const Grammar& grammar) {
    Automaton automaton;
    BuildStates(grammar, automaton);
    Lookaheads(grammar, automaton).Run();
    return automaton;
}

}  // namespace lalrgen

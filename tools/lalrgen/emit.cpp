// Writers of the generated C++ tables and of the grammar report.
#include "emit.h"

#include <cstdint>

namespace lalrgen {
namespace {

std::string Quote(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string Pair(int a, int b) {
    std::string text = "{";
    text += std::to_string(a);
    text += ", ";
    text += std::to_string(b);
    text += '}';
    return text;
}

template <typename List>
void EmitPairs(const char* type, const char* name,
               const std::vector<StateTable>& states, List StateTable::*list,
               std::string& out) {
    out += "constexpr " + std::string(type) + " " + name + "[] = {\n";
    bool any = false;
    for (size_t s = 0; s < states.size(); ++s) {
        if ((states[s].*list).empty()) continue;
        out += "    // state " + std::to_string(s) + "\n   ";
        for (auto [a, b] : states[s].*list) {
            out += ' ';
            out += Pair(a, b);
            out += ',';
        }
        out += "\n";
        any = true;
    }
    if (!any) out += "    {0, 0},  // placeholder: the list is empty\n";
    out += "};\n\n";
}

void EmitStates(const std::vector<StateTable>& states, std::string& out) {
    out += "// {shiftBegin, shiftCount, reduceBegin, reduceCount, gotoBegin, "
           "gotoCount, defaultRule}\n";
    out += "constexpr LrState kStates[] = {\n";
    size_t shift = 0, reduce = 0, go = 0;
    for (size_t s = 0; s < states.size(); ++s) {
        const StateTable& t = states[s];
        out += "    {" + std::to_string(shift) + ", " +
               std::to_string(t.shifts.size()) + ", " + std::to_string(reduce) +
               ", " + std::to_string(t.reduces.size()) + ", " +
               std::to_string(go) + ", " + std::to_string(t.gotos.size()) +
               ", " + std::to_string(t.defaultRule) + "},  // " +
               std::to_string(s) + "\n";
        shift += t.shifts.size();
        reduce += t.reduces.size();
        go += t.gotos.size();
    }
    out += "};\n\n";
}

void EmitRules(const Grammar& grammar, std::string& out) {
    out += "// {length, lhs, action, argument}\n";
    out += "constexpr LrRule kRules[] = {\n";
    for (size_t r = 0; r < grammar.rules.size(); ++r) {
        const Rule& rule = grammar.rules[r];
        out += "    {" + std::to_string(rule.rhs.size()) + ", " +
               std::to_string(rule.lhs) + ", " + std::to_string(rule.action) +
               ", " + std::to_string(rule.argument) + "},  // " +
               std::to_string(r) + " " + grammar.RuleText(static_cast<int>(r)) +
               grammar.ActionText(static_cast<int>(r)) + "\n";
    }
    out += "};\n\n";
}

void EmitNames(const char* name, const std::vector<std::string>& names,
               std::string& out) {
    out += "constexpr const char* " + std::string(name) + "[] = {\n";
    for (size_t i = 0; i < names.size(); ++i)
        out += "    " + Quote(names[i]) + ",  // " + std::to_string(i) + "\n";
    out += "};\n\n";
}

// Dense tables for constant-time decisions: for each state and terminal the
// shift target (> 0), or -(rule + 1) for the rule to reduce by (the explicit
// one for that lookahead, else the default; -1 accepts), -(1000 + lhs) when
// that rule has one symbol and no action, or 0 for an error;
// and for each state and nonterminal the goto target, or -1.
void EmitRow(const std::vector<int>& row, size_t label, std::string& out) {
    out += "   ";
    for (int v : row) {
        out += ' ';
        out += std::to_string(v);
        out += ',';
    }
    out += "  // " + std::to_string(label) + "\n";
}

void EmitDense(const Grammar& grammar, const Tables& tables, std::string& out) {
    const size_t terminals = static_cast<size_t>(grammar.TerminalCount());
    const size_t nonterminals = grammar.nonterminals.size();
    const size_t states = tables.states.size();
    auto reduceCode = [&](int rule) {
        const Rule& r = grammar.rules[static_cast<size_t>(rule)];
        if (rule != 0 && r.rhs.size() == 1 && r.action == 0) return -(1000 + r.lhs);
        return -(rule + 1);
    };
    std::vector<std::vector<int>> action(states), go(states);
    for (size_t s = 0; s < states; ++s) {
        const StateTable& t = tables.states[s];
        action[s].assign(terminals, t.defaultRule < 0 ? 0 : reduceCode(t.defaultRule));
        for (auto [token, rule] : t.reduces) action[s][static_cast<size_t>(token)] = reduceCode(rule);
        for (auto [token, target] : t.shifts) action[s][static_cast<size_t>(token)] = target;
        go[s].assign(nonterminals, -1);
        for (auto [nt, target] : t.gotos) go[s][static_cast<size_t>(nt)] = target;
    }
    out += "constexpr int16_t kActionTable[] = {\n";
    for (size_t s = 0; s < states; ++s) EmitRow(action[s], s, out);
    out += "};\n\n";
    out += "constexpr int16_t kGotoTable[] = {\n";
    for (size_t s = 0; s < states; ++s) EmitRow(go[s], s, out);
    out += "};\n\n";
    // For every goto (origin, nonterminal) and lookahead, the state reached
    // once the one-symbol rules without action that follow have been taken:
    // they all go from the same origin, so the chain is known in advance.
    std::vector<int> gotoId(states * nonterminals, -1);
    std::string chains = "constexpr int16_t kChainTable[] = {\n";
    int ids = 0;
    for (size_t o = 0; o < states; ++o) {
        for (size_t nt = 0; nt < nonterminals; ++nt) {
            if (go[o][nt] < 0) continue;
            gotoId[o * nonterminals + nt] = ids++;
            std::vector<int> row(terminals);
            for (size_t t = 0; t < terminals; ++t) {
                int state = go[o][nt];
                for (int steps = 0; action[static_cast<size_t>(state)][t] <= -1000 && steps < 1000; ++steps) {
                    int next = go[o][static_cast<size_t>(-action[static_cast<size_t>(state)][t] - 1000)];
                    if (next < 0) break;  // the table reports the error when it gets there
                    state = next;
                }
                row[t] = state;
            }
            EmitRow(row, o, chains);
        }
    }
    out += chains + "};\n\n";
    out += "constexpr int16_t kGotoIdTable[] = {\n";
    for (size_t s = 0; s < states; ++s)
        EmitRow(std::vector<int>(gotoId.begin() + static_cast<long>(s * nonterminals),
                                 gotoId.begin() + static_cast<long>((s + 1) * nonterminals)), s, out);
    out += "};\n\n";
}

bool CheckLimits(const Grammar& grammar, const Tables& tables,
                 std::string& error) {
    size_t shifts = 0, reduces = 0, gotos = 0;
    for (const StateTable& t : tables.states) {
        shifts += t.shifts.size();
        reduces += t.reduces.size();
        gotos += t.gotos.size();
    }
    if (tables.states.size() > INT16_MAX || shifts > UINT16_MAX ||
        reduces > UINT16_MAX || gotos > UINT16_MAX ||
        grammar.SymbolCount() > INT16_MAX || grammar.rules.size() > INT16_MAX ||
        grammar.nonterminals.size() > UINT8_MAX ||
        grammar.actions.size() > UINT8_MAX) {
        error = "the grammar is too large for the table layout";
        return false;
    }
    for (const StateTable& t : tables.states) {
        for (auto [token, target] : t.shifts) {
            if (target == 0) {
                // The dense action table tells shifts by a target above 0.
                error = "a shift into state 0";
                return false;
            }
        }
    }
    for (const Rule& rule : grammar.rules) {
        if (rule.rhs.size() > UINT8_MAX || rule.argument < INT8_MIN ||
            rule.argument > INT8_MAX) {
            error = "rule at line " + std::to_string(rule.line) +
                    ": length or action argument out of range";
            return false;
        }
    }
    return true;
}

}  // namespace

bool EmitSource(const Grammar& grammar, const Tables& tables,
                const OutputNames& names, std::string& out,
                std::string& error) {
    if (!CheckLimits(grammar, tables, error)) return false;
    size_t split = names.table.rfind("::");
    std::string space =
        split == std::string::npos ? "" : names.table.substr(0, split);
    std::string table =
        split == std::string::npos ? names.table : names.table.substr(split + 2);
    out = "// Generated by lalrgen from " + names.grammarFile +
          "; do not edit.\n#include \"" + names.header + "\"\n\n";
    if (!space.empty()) out += "namespace " + space + " {\n";
    out += "namespace {\n\n";
    EmitPairs("LrShift", "kShifts", tables.states, &StateTable::shifts, out);
    EmitPairs("LrReduce", "kReduces", tables.states, &StateTable::reduces, out);
    EmitPairs("LrGoto", "kGotos", tables.states, &StateTable::gotos, out);
    EmitStates(tables.states, out);
    EmitRules(grammar, out);
    EmitDense(grammar, tables, out);
    EmitNames("kTerminalNames", grammar.terminals, out);
    EmitNames("kNonterminalNames", grammar.nonterminals, out);
    out += "}  // namespace\n\n";
    out += "const LrTables " + table + " = {\n";
    out += "    kStates, " + std::to_string(tables.states.size()) +
           ", kShifts, kReduces, kGotos, kRules, " +
           std::to_string(grammar.rules.size()) + ",\n";
    out += "    kTerminalNames, " + std::to_string(grammar.terminals.size()) +
           ", kNonterminalNames, " +
           std::to_string(grammar.nonterminals.size()) + ",\n    kActionTable, kGotoTable, kGotoIdTable, kChainTable,\n};\n";
    if (!space.empty()) out += "\n}  // namespace " + space + "\n";
    return true;
}

namespace {

std::string RuleLabel(int rule) { return "rule " + std::to_string(rule); }

void ReportConflicts(const Grammar& grammar, const Tables& tables,
                     std::string& out) {
    out += "\nConflicts\n";
    if (tables.conflicts.empty()) out += "  none\n";
    for (const Conflict& c : tables.conflicts) {
        out += "  state " + std::to_string(c.state) + ", lookahead " +
               grammar.SymbolName(c.terminal) + ": ";
        out += c.shift ? "shift-reduce between the shift and"
                       : "reduce-reduce between";
        for (size_t i = 0; i < c.rules.size(); ++i)
            out += (i == 0 ? " " : (i + 1 == c.rules.size() ? " and " : ", ")) +
                   RuleLabel(c.rules[i]);
        out += c.shift ? "; the shift wins\n"
                       : "; " + RuleLabel(c.rules.front()) + " wins\n";
        for (int r : c.rules)
            out += "      " + std::to_string(r) + " " + grammar.RuleText(r) +
                   grammar.ActionText(r) + "\n";
    }
}

void ReportUnused(const Grammar& grammar, std::string& out) {
    std::vector<bool> used(grammar.terminals.size(), false);
    for (const Rule& rule : grammar.rules)
        for (int s : rule.rhs)
            if (grammar.IsTerminal(s)) used[s] = true;
    out += "\nTerminals in no rule:";
    for (size_t t = 0; t < used.size(); ++t)
        if (!used[t]) out += " " + grammar.SymbolName(static_cast<int>(t));
    out += "\n";
}

std::string LookaheadText(const Grammar& grammar, const Automaton& automaton,
                          size_t state, int rule) {
    std::string text = "[";
    for (const Reduction& reduction : automaton.reductions[state]) {
        if (reduction.rule != rule) continue;
        for (int t = 0; t <= grammar.TerminalCount(); ++t) {
            if (!reduction.lookahead.Contains(t)) continue;
            if (text.size() > 1) text += " ";
            text += t == grammar.TerminalCount() ? "$end" : grammar.SymbolName(t);
        }
    }
    return text + "]";
}

void ReportState(const Grammar& grammar, const Automaton& automaton,
                 const Tables& tables, size_t s, std::string& out) {
    const State& state = automaton.states[s];
    const StateTable& table = tables.states[s];
    out += "\nState " + std::to_string(s) + "\n\n";
    for (size_t i = 0; i < state.items.size(); ++i) {
        const Item& item = state.items[i];
        out += (i < state.kernel.size() ? "    " : "  + ") +
               std::to_string(item.rule) + " " +
               grammar.RuleText(item.rule, item.dot);
        if (item.dot == static_cast<int>(grammar.rules[item.rule].rhs.size()))
            out += "  " + LookaheadText(grammar, automaton, s, item.rule);
        out += "\n";
    }
    out += "\n";
    for (auto [t, target] : table.shifts)
        out += "    " + grammar.SymbolName(t) + "  shift " +
               std::to_string(target) + "\n";
    for (auto [t, rule] : table.reduces)
        out += "    " + grammar.SymbolName(t) + "  reduce " +
               std::to_string(rule) + "\n";
    for (auto [n, target] : table.gotos)
        out += "    " + grammar.nonterminals[n] + "  goto " +
               std::to_string(target) + "\n";
    if (table.defaultRule == 0)
        out += "    default  accept (reduce 0)\n";
    else if (table.defaultRule < 0)
        out += "    default  error\n";
    else
        out += "    default  reduce " + std::to_string(table.defaultRule) + "\n";
}

}  // namespace

std::string EmitReport(const Grammar& grammar, const Automaton& automaton,
                       const Tables& tables) {
    std::string out = "Grammar: " + std::to_string(grammar.terminals.size()) +
                      " terminals, " +
                      std::to_string(grammar.nonterminals.size()) +
                      " nonterminals, " + std::to_string(grammar.rules.size()) +
                      " rules\n";
    out += "States: " + std::to_string(automaton.states.size()) + "\n";
    out += "Conflicts: " + std::to_string(tables.reduceReduce) +
           " reduce-reduce, " + std::to_string(tables.shiftReduce) +
           " shift-reduce (state, lookahead) pairs\n";
    ReportConflicts(grammar, tables, out);
    ReportUnused(grammar, out);
    out += "\nRules\n\n";
    for (size_t r = 0; r < grammar.rules.size(); ++r)
        out += "  " + std::to_string(r) + " " +
               grammar.RuleText(static_cast<int>(r)) +
               grammar.ActionText(static_cast<int>(r)) + "\n";
    for (size_t s = 0; s < automaton.states.size(); ++s)
        ReportState(grammar, automaton, tables, s, out);
    return out;
}

}  // namespace lalrgen

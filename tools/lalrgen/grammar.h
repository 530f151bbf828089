// The grammar file as lalrgen sees it: terminals, nonterminals, actions and
// numbered rules. Symbols share one number space: terminals first
// (0..terminalCount-1), then the nonterminals.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lalrgen {

struct Rule {
    int lhs = 0;               // nonterminal index
    std::vector<int> rhs;      // symbol numbers
    int action = 0;            // 0 = none, else 1-based index into actions
    int argument = 0;
    int line = 0;              // line of the grammar file, for messages
};

struct Grammar {
    std::vector<std::string> terminals;
    std::vector<std::string> nonterminals;
    std::vector<std::string> actions;
    std::vector<Rule> rules;
    std::vector<std::vector<int>> rulesOf;  // rule numbers per nonterminal
    std::vector<bool> nullable;             // per nonterminal

    int TerminalCount() const { return static_cast<int>(terminals.size()); }
    int SymbolCount() const {
        return static_cast<int>(terminals.size() + nonterminals.size());
    }
    bool IsTerminal(int symbol) const { return symbol < TerminalCount(); }
    int NonterminalOf(int symbol) const { return symbol - TerminalCount(); }
    int SymbolOf(int nonterminal) const { return nonterminal + TerminalCount(); }
    // Terminals quoted, nonterminals bare, as in the grammar file.
    std::string SymbolName(int symbol) const;
    // "lhs: sym sym ..." with an optional dot before position `dot`.
    std::string RuleText(int rule, int dot = -1) const;
    // "  { Action argument }", or empty for a rule without action.
    std::string ActionText(int rule) const;
};

// Reads a grammar file's text. On failure returns false and sets `error`
// to "line N: message".
bool ReadGrammar(std::string_view text, Grammar& grammar, std::string& error);

}  // namespace lalrgen

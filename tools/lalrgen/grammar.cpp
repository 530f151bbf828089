// Reader of the grammar file: a small tokenizer and a recursive-descent
// parser over its four sections, then the checks that make the grammar
// usable (every nonterminal defined, rule numbers in order) and the
// nullable nonterminals.
#include "grammar.h"

#include <cctype>
#include <map>
#include <optional>

namespace lalrgen {

// Turns grammar text into a Grammar and renders its symbols, rules and actions back as readable
// text. ReadGrammar runs a Reader, which pulls tokens one at a time from a Lexer and keeps a
// single token of lookahead. Names must all be read before the first rule, because rules are
// stored as numbers looked up in maps built from those names. Each parsing step returns false
// after setting the shared error string, so the first failure ends the run. Only a complete rule
// list goes on to the per-nonterminal index and the nullable computation.
std::string Grammar::SymbolName(int symbol) const {
    if (IsTerminal(symbol)) return "\"" + terminals[symbol] + "\"";
    return nonterminals[NonterminalOf(symbol)];
}

// The default dot of -1 matches no position, so the rule prints without one. For e: e "+" e a dot
// of 1 gives `e: e . "+" e`.
std::string Grammar::RuleText(int rule, int dot) const {
    const Rule& r = rules[rule];
    std::string text = nonterminals[r.lhs] + ":";
    for (size_t i = 0; i < r.rhs.size(); ++i) {
        if (static_cast<int>(i) == dot) text += " .";
        text += ' ';
        text += SymbolName(r.rhs[i]);
    }
    // A dot after the last symbol is never met by the loop. This also covers an empty rule with
    // dot 0, which prints as "lhs: ." and therefore needs no %empty.
    if (dot == static_cast<int>(r.rhs.size())) text += " .";
    if (r.rhs.empty() && dot < 0) text += " %empty";
    return text;
}

std::string Grammar::ActionText(int rule) const {
    const Rule& r = rules[rule];
    if (r.action == 0) return "";
    // Action numbers start at 1 because 0 means none, hence the shift by one into the list.
    return "  { " + actions[r.action - 1] + " " + std::to_string(r.argument) +
           " }";
}

namespace {

enum class Kind { End, Ident, String, Directive, Number, Punct };

struct Token {
    Kind kind = Kind::End;
    std::string text;  // identifier, string contents, directive name or punct
    int value = 0;     // for numbers
    int line = 0;
};

// Cuts the text into tokens on demand. It holds only a view, so the text must outlive it.
class Lexer {
public:
    explicit Lexer(std::string_view text) : text_(text) {}

    // Returns false on a malformed token (message in `error`).
    bool Next(Token& token, std::string& error) {
        // Blanks go first so that token.line is the line where the token starts.
        SkipBlanks();
        token = Token{};
        token.line = line_;
        // The freshly reset token already has kind End, so reaching the end is a success, and
        // further calls keep returning End.
        if (pos_ >= text_.size()) return true;
        char c = text_[pos_];
        if (c == '"') return ReadString(token, error);
        if (c == '%') {
            ++pos_;
            token.kind = Kind::Directive;
            token.text = ReadWord();
            if (token.text.empty()) return Fail("'%' without a name", error);
            return true;
        }
        if (IsWordStart(c)) {
            token.kind = Kind::Ident;
            token.text = ReadWord();
            return true;
        }
        // A minus sign counts only when a digit follows directly; "- 5" is rejected as an
        // unexpected character.
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '-' && pos_ + 1 < text_.size() &&
             std::isdigit(static_cast<unsigned char>(text_[pos_ + 1])))) {
            return ReadNumber(token, error);
        }
        if (std::string_view(":|;[]{}").find(c) != std::string_view::npos) {
            ++pos_;
            token.kind = Kind::Punct;
            token.text = std::string(1, c);
            return true;
        }
        return Fail(std::string("unexpected character '") + c + "'", error);
    }

private:
    static bool IsWordStart(char c) {
        // The cast matters: passing a negative char to the <cctype> functions is undefined, and
        // bytes above 127 may be negative.
        return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
    }
    static bool IsWordChar(char c) {
        return IsWordStart(c) || std::isdigit(static_cast<unsigned char>(c));
    }

    bool Fail(const std::string& message, std::string& error) const {
        error = "line " + std::to_string(line_) + ": " + message;
        return false;
    }

    void SkipBlanks() {
        while (pos_ < text_.size()) {
            char c = text_[pos_];
            // The comment branch below stops in front of the line end, so each newline outside a
            // quoted name is counted here.
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (c == '#') {
                while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++pos_;
            } else {
                break;
            }
        }
    }

    std::string ReadWord() {
        size_t start = pos_;
        while (pos_ < text_.size() && IsWordChar(text_[pos_])) ++pos_;
        return std::string(text_.substr(start, pos_ - start));
    }

    // Stores the name without its quotes and with escapes resolved, so later lookups compare the
    // plain text.
    bool ReadString(Token& token, std::string& error) {
        ++pos_;
        token.kind = Kind::String;
        while (pos_ < text_.size() && text_[pos_] != '"') {
            char c = text_[pos_++];
            if (c == '\n') return Fail("line end inside a quoted name", error);
            if (c == '\\' && pos_ < text_.size()) c = text_[pos_++];
            token.text += c;
        }
        if (pos_ >= text_.size()) return Fail("unterminated quoted name", error);
        ++pos_;
        if (token.text.empty()) return Fail("empty quoted name", error);
        return true;
    }

    bool ReadNumber(Token& token, std::string& error) {
        bool negative = text_[pos_] == '-';
        if (negative) ++pos_;
        long value = 0;
        while (pos_ < text_.size() &&
               std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
            value = value * 10 + (text_[pos_++] - '0');
            // Checking after each digit keeps the sum from overflowing: value is at most 1000000
            // before a step, so it never exceeds 10000009.
            if (value > 1000000) return Fail("number too large", error);
        }
        token.kind = Kind::Number;
        token.value = static_cast<int>(negative ? -value : value);
        return true;
    }

    std::string_view text_;
    size_t pos_ = 0;
    int line_ = 1;
};

// Recursive-descent parser that fills the Grammar it is given. Every method expects its first
// token in token_ already and, on success, leaves the token after its construct there.
class Reader {
public:
    Reader(std::string_view text, Grammar& grammar, std::string& error)
        : lexer_(text), grammar_(grammar), error_(error) {}

    bool Run() {
        // Loads the first lookahead token, which Section inspects before advancing.
        if (!Advance()) return false;
        if (!Section("terminals") || !ReadNames(grammar_.terminals, true))
            return false;
        if (!Section("nonterminals") ||
            !ReadNames(grammar_.nonterminals, false))
            return false;
        if (!Section("actions") || !ReadNames(grammar_.actions, false))
            return false;
        if (!Section("rules")) return false;
        // Rules refer to names by number, so the maps must be complete before the first group is
        // read.
        if (!IndexNames()) return false;
        while (token_.kind != Kind::End) {
            if (!ReadRuleGroup()) return false;
        }
        return true;
    }

private:
    bool Advance() { return lexer_.Next(token_, error_); }

    bool Fail(const std::string& message) {
        error_ = "line " + std::to_string(token_.line) + ": " + message;
        return false;
    }

    bool IsPunct(char c) const {
        return token_.kind == Kind::Punct && token_.text[0] == c;
    }

    bool Expect(char c) {
        if (!IsPunct(c)) return Fail(std::string("'") + c + "' expected");
        return Advance();
    }

    bool Section(const char* name) {
        if (token_.kind != Kind::Directive || token_.text != name)
            return Fail(std::string("%") + name + " expected");
        return Advance();
    }

    // Collects names until a token of another kind appears, normally the next section's directive.
    // Terminals are quoted and the other names bare; a section must hold at least one name.
    bool ReadNames(std::vector<std::string>& names, bool quoted) {
        Kind kind = quoted ? Kind::String : Kind::Ident;
        while (token_.kind == kind) {
            names.push_back(token_.text);
            if (!Advance()) return false;
        }
        if (names.empty()) return Fail("section is empty");
        return true;
    }

    // Builds the name-to-number maps. emplace refuses a key that exists, which is how duplicates
    // are found. Each kind has its own map, so a terminal and a nonterminal may share a spelling.
    bool IndexNames() {
        for (size_t i = 0; i < grammar_.terminals.size(); ++i) {
            if (!terminalIds_.emplace(grammar_.terminals[i], i).second)
                return Fail("terminal \"" + grammar_.terminals[i] +
                            "\" listed twice");
        }
        for (size_t i = 0; i < grammar_.nonterminals.size(); ++i) {
            if (!nonterminalIds_.emplace(grammar_.nonterminals[i], i).second)
                return Fail("nonterminal " + grammar_.nonterminals[i] +
                            " listed twice");
        }
        for (size_t i = 0; i < grammar_.actions.size(); ++i) {
            // Stored 1-based, since Rule::action uses 0 for no action.
            if (!actionIds_.emplace(grammar_.actions[i], i + 1).second)
                return Fail("action " + grammar_.actions[i] + " listed twice");
        }
        return true;
    }

    // Reads "lhs: alternative | alternative ;". Each alternative becomes a separate rule with the
    // same left-hand side, so `e: e "+" t | t ;` adds two consecutive rules.
    bool ReadRuleGroup() {
        if (token_.kind != Kind::Ident) return Fail("left-hand side expected");
        auto lhs = nonterminalIds_.find(token_.text);
        if (lhs == nonterminalIds_.end())
            return Fail("unknown nonterminal " + token_.text);
        if (!Advance() || !Expect(':')) return false;
        for (;;) {
            if (!ReadAlternative(lhs->second)) return false;
            if (IsPunct(';')) return Advance();
            if (!Expect('|')) return false;
        }
    }

    // Reads an optional [number], the symbols or %empty, and an optional action. The rule is
    // appended only once all of it has parsed, so its number is the size of the list beforehand.
    bool ReadAlternative(int lhs) {
        Rule rule;
        rule.lhs = lhs;
        rule.line = token_.line;
        if (IsPunct('[') && !ReadRuleNumber()) return false;
        // Records an explicit %empty, so that a right-hand side left blank by mistake is an error
        // rather than an empty rule.
        bool empty = false;
        for (;;) {
            if (token_.kind == Kind::String || token_.kind == Kind::Ident) {
                int symbol = 0;
                if (empty) return Fail("symbols after %empty");
                if (!LookUpSymbol(symbol)) return false;
                rule.rhs.push_back(symbol);
            } else if (token_.kind == Kind::Directive &&
                       token_.text == "empty") {
                if (!rule.rhs.empty() || empty)
                    return Fail("%empty in a non-empty rule");
                empty = true;
            } else {
                // Any other token ends the symbols, including the end of the text; the caller then
                // demands ';' or '|'.
                break;
            }
            if (!Advance()) return false;
        }
        if (rule.rhs.empty() && !empty)
            return Fail("empty rule without %empty");
        if (IsPunct('{') && !ReadAction(rule)) return false;
        grammar_.rules.push_back(std::move(rule));
        return true;
    }

    // The written number only asserts the position and is not stored. With two rules already read,
    // the next one may be marked [2] and nothing else.
    bool ReadRuleNumber() {
        if (!Advance()) return false;
        if (token_.kind != Kind::Number) return Fail("rule number expected");
        if (token_.value != static_cast<int>(grammar_.rules.size()))
            return Fail("rule numbered " + std::to_string(token_.value) +
                        " is rule " + std::to_string(grammar_.rules.size()));
        return Advance() && Expect(']');
    }

    // Translates the current token without consuming it. Nonterminals are placed after the
    // terminals: with 3 terminals, nonterminal 0 becomes symbol 3.
    bool LookUpSymbol(int& symbol) {
        if (token_.kind == Kind::String) {
            auto it = terminalIds_.find(token_.text);
            if (it == terminalIds_.end())
                return Fail("unknown terminal \"" + token_.text + "\"");
            symbol = it->second;
        } else {
            auto it = nonterminalIds_.find(token_.text);
            if (it == nonterminalIds_.end())
                return Fail("unknown nonterminal " + token_.text);
            symbol = grammar_.SymbolOf(it->second);
        }
        return true;
    }

    bool ReadAction(Rule& rule) {
        if (!Advance()) return false;
        if (token_.kind != Kind::Ident) return Fail("action name expected");
        auto it = actionIds_.find(token_.text);
        if (it == actionIds_.end()) return Fail("unknown action " + token_.text);
        rule.action = it->second;
        if (!Advance()) return false;
        // The argument is optional; without it the rule keeps 0.
        if (token_.kind == Kind::Number) {
            rule.argument = token_.value;
            if (!Advance()) return false;
        }
        return Expect('}');
    }

    Lexer lexer_;
    // The one token of lookahead; error messages from the parser use its line.
    Token token_;
    Grammar& grammar_;
    std::string& error_;
    std::map<std::string, int> terminalIds_, nonterminalIds_, actionIds_;
};

// Groups rule numbers by left-hand side, in ascending order, and rejects nonterminals that have no
// rule.
bool CheckAndIndex(Grammar& grammar, std::string& error) {
    grammar.rulesOf.assign(grammar.nonterminals.size(), {});
    for (size_t r = 0; r < grammar.rules.size(); ++r)
        grammar.rulesOf[grammar.rules[r].lhs].push_back(static_cast<int>(r));
    // Rule 0 is the one whose reduction means accept in the emitted tables, so it has to belong to
    // nonterminal 0.
    if (grammar.rules.empty() || grammar.rules[0].lhs != 0) {
        error = "rule 0 must derive the first nonterminal";
        return false;
    }
    for (size_t n = 0; n < grammar.nonterminals.size(); ++n) {
        if (grammar.rulesOf[n].empty()) {
            error = "nonterminal " + grammar.nonterminals[n] + " has no rule";
            return false;
        }
    }
    return true;
}

// Repeats passes over the rules until one changes nothing. Given `b: a a` before `a: %empty`, the
// first pass marks a, the second marks b and the third finds nothing new. Flags only turn from
// false to true, so the loop ends.
void ComputeNullable(Grammar& grammar) {
    grammar.nullable.assign(grammar.nonterminals.size(), false);
    for (bool changed = true; changed;) {
        changed = false;
        for (const Rule& rule : grammar.rules) {
            if (grammar.nullable[rule.lhs]) continue;
            // An empty right-hand side skips the inner loop and leaves this true, which is what
            // starts the marking.
            bool all = true;
            for (int symbol : rule.rhs) {
                if (grammar.IsTerminal(symbol) ||
                    !grammar.nullable[grammar.NonterminalOf(symbol)]) {
                    all = false;
                    break;
                }
            }
            if (all) grammar.nullable[rule.lhs] = changed = true;
        }
    }
}

}  // namespace

bool ReadGrammar(std::string_view text, Grammar& grammar, std::string& error) {
    // Clears results of an earlier call, because the reader appends to the lists. After a failure
    // the grammar may be partly filled.
    grammar = Grammar{};
    Reader reader(text, grammar, error);
    if (!reader.Run() || !CheckAndIndex(grammar, error)) return false;
    ComputeNullable(grammar);
    return true;
}

}  // namespace lalrgen

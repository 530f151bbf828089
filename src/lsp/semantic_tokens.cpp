// Semantic tokens of a whole document: each word, number, string and
// comment classed by what the latest assembly made of it.
#include <unordered_set>

#include "lsp/features.h"
#include "lsp/source_words.h"
#include "lsp/text_position.h"

namespace velk::lsp {

namespace {

// The legend's order (the index is the token's type).
enum Type { kLabel, kVariable, kMacro, kParameter, kStructure, kMember, kKeyword, kRegister, kCondition, kNumber, kString, kComment };
// Modifier bits.
constexpr int kReadonly = 1, kDeclaration = 2, kDefaultLibrary = 4;

std::string Lower(std::string_view word) {
    std::string out(word);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}

// Whether `word` is `name` as the assembler compares keywords (and macro
// parameters): exactly, or ignoring the case of ASCII letters with -i.
bool SameWord(std::string_view name, std::string_view word, bool ignoreCase) {
    if (!ignoreCase) return name == word;
    return name.size() == word.size() && Lower(name) == Lower(word);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

class Encoder {
public:
    void Add(int line, std::string_view text, size_t from, size_t to, int type, int modifiers) {
        if (to <= from) return;
        if (line != lineNumber_) {
            lineNumber_ = line;
            lineText_ = text;
            ascii_ = -1;
            cursor_ = Utf16Cursor(text);
        }
        const int start = Units(from), end = Units(to);
        Append(line - previousLine_);
        Append(line == previousLine_ ? start - previousStart_ : start);
        Append(end - start);
        Append(type);
        Append(modifiers);
        previousLine_ = line;
        previousStart_ = start;
    }
    // Tens of thousands of numbers: written as text at once rather than
    // as a JSON value each.
    Json Done() {
        data_ += ']';
        return Json::MakeObject().Set("data", Json::MakeRaw(std::move(data_)));
    }

private:
    // UTF-16 units of a byte column; an ASCII line needs no counting, a
    // long one is counted once (its columns come in increasing order).
    int Units(size_t bytes) {
        if (ascii_ < 0) {
            bool ascii = true;
            for (char c : lineText_) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
            ascii_ = ascii ? 1 : 0;
        }
        return ascii_ ? static_cast<int>(bytes) : cursor_.UnitsTo(bytes);
    }

    void Append(int n) {
        if (data_.size() > 1) data_ += ',';
        char digits[16];
        char* end = digits + sizeof digits;
        char* p = end;
        unsigned v = static_cast<unsigned>(n < 0 ? -n : n);
        do {
            *--p = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v);
        if (n < 0) *--p = '-';
        data_.append(p, static_cast<size_t>(end - p));
    }

    std::string data_ = "[";
    int previousLine_ = 0, previousStart_ = 0;
    int lineNumber_ = -1;
    std::string_view lineText_;
    int ascii_ = -1;  // unknown yet
    Utf16Cursor cursor_;
};

}  // namespace

const std::vector<std::string>& SemanticTokenTypes() {
    static const std::vector<std::string> types{"function", "variable", "macro",    "parameter", "struct", "property",
                                                "keyword",  "register", "condition", "number",   "string", "comment"};
    return types;
}

Json SemanticTokens(Workspace& w, const std::string& path) {
    const Workspace::View view = w.ViewOf(path);
    const std::string text = w.TextOf(path);
    const LineTable lines(text);
    Encoder out;
    const int level = view.analysis ? view.analysis->level : 0;
    const bool ignoreCase = view.analysis && view.analysis->ignoreCase;
    const api::Vocabulary& words = w.VocabularyFor(level);
    const std::unordered_set<std::string> registers(words.registers.begin(), words.registers.end());
    const std::unordered_set<std::string> conditions(words.conditions.begin(), words.conditions.end());
    // The macro definitions of this file, in line order, for their parameters.
    std::vector<const api::MacroInfo*> macros;
    if (view.analysis)
        for (const api::MacroInfo& m : view.analysis->macros)
            if (m.file == view.name) macros.push_back(&m);
    size_t nextMacro = 0;
    const api::MacroInfo* inMacro = nullptr;
    for (int i = 0; i < lines.Count(); ++i) {
        const std::string_view line = lines.Line(i);
        const int lineNumber = i + 1;
        if (inMacro && lineNumber > inMacro->endLine) inMacro = nullptr;
        while (nextMacro < macros.size() && macros[nextMacro]->line < lineNumber) {
            if (macros[nextMacro]->endLine >= lineNumber) inMacro = macros[nextMacro];
            ++nextMacro;
        }
        if (nextMacro < macros.size() && macros[nextMacro]->line == lineNumber) inMacro = macros[nextMacro++];
        const size_t comment = CommentStart(line);
        const StatementParts parts = SplitStatement(line);
        const std::string mnemonic = !parts.mnemonic ? "" : ignoreCase ? Lower(parts.mnemonic->text) : std::string(parts.mnemonic->text);
        // jp, jr, call and ret take a condition first: "c" is one there.
        const bool conditionFirst = mnemonic == "jp" || mnemonic == "jr" || mnemonic == "call" || mnemonic == "ret";
        bool firstOperand = true;
        for (size_t at = 0; at < comment;) {
            const char c = line[at];
            if (c == '"' || c == '\'') {
                if (c == '\'' && at >= 2 && Lower(line.substr(at - 2, 2)) == "af") {
                    ++at;
                    continue;
                }
                size_t close = line.find(c, at + 1);
                close = close == std::string_view::npos || close > comment ? comment : close + 1;
                out.Add(i, line, at, close, kString, 0);
                at = close;
                continue;
            }
            if (IsDigit(c) || ((c == '$' || c == '#') && at + 1 < comment && IsHexDigit(line[at + 1])) ||
                (c == '@' && at + 1 < comment && IsDigit(line[at + 1]))) {
                size_t end = at + 1;
                while (end < comment && IsNameCharacter(line[end])) ++end;
                out.Add(i, line, at, end, kNumber, 0);
                at = end;
                continue;
            }
            if (!IsNameCharacter(c)) {
                if (c == ',' && parts.operands != std::string_view::npos && at >= parts.operands) firstOperand = false;
                ++at;
                continue;
            }
            size_t end = at;
            while (end < comment && IsNameCharacter(line[end])) ++end;
            const std::string_view word = line.substr(at, end - at);
            const bool label = parts.label && at == 0;
            const bool isMnemonic = parts.mnemonic && at == parts.mnemonic->start;
            int type = -1, modifiers = label ? kDeclaration : 0;
            bool own = false;
            if (inMacro && lineNumber > inMacro->line) {
                for (const std::string& p : inMacro->parameters) own = own || SameWord(p, word, ignoreCase);
                for (const std::string& l : inMacro->locals) own = own || l == word;
            } else if (inMacro && !label && !isMnemonic) {
                for (const std::string& p : inMacro->parameters) own = own || SameWord(p, word, ignoreCase);
                if (own) modifiers |= kDeclaration;
            }
            const api::NameInfo* n = own || !view.analysis ? nullptr : view.analysis->Find(word);
            if (own) {
                type = kParameter;
            } else if (n) {
                switch (n->kind) {
                case api::NameKind::Label: type = kLabel; break;
                case api::NameKind::Equate: type = kVariable, modifiers |= kReadonly; break;
                case api::NameKind::Variable: type = kVariable; break;
                case api::NameKind::Macro: type = kMacro; break;
                case api::NameKind::Structure: type = kStructure; break;
                case api::NameKind::Member: type = kMember; break;
                case api::NameKind::Predefined: type = kVariable, modifiers |= kReadonly | kDefaultLibrary; break;
                }
                if (n->kind == api::NameKind::Macro && label && mnemonic == "macro") modifiers |= kDeclaration;
            } else if (isMnemonic) {
                type = kKeyword;
            } else if (!label && parts.operands != std::string_view::npos && at >= parts.operands) {
                // The keywords are lower case: without -i, "B" is a name.
                const std::string key = ignoreCase ? Lower(word) : std::string(word);
                if (conditionFirst && firstOperand && conditions.count(key)) type = kCondition;
                else if (registers.count(key) || key == "af") type = kRegister;
                else if (conditions.count(key)) type = kCondition;
                else if (key == Lower(key) && api::IsKeyword(key)) type = kKeyword;
            }
            if (type >= 0) {
                // af' is one register.
                const size_t to = type == kRegister && end < comment && line[end] == '\'' ? end + 1 : end;
                out.Add(i, line, at, to, type, modifiers);
                at = to;
                continue;
            }
            at = end;
        }
        if (comment < line.size()) out.Add(i, line, comment, line.size(), kComment, 0);
    }
    return out.Done();
}

}  // namespace velk::lsp

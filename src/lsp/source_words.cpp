#include "lsp/source_words.h"

namespace velk::lsp {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Follows a line's strings one character at a time: true when the character
// at `i` opens, closes or lies in a string, or is the quote of af' (a
// register, not the start of a character constant), so that it is neither
// an operator nor the start of a comment.
bool InString(std::string_view line, size_t i, char& quote) {
    const char c = line[i];
    if (quote) {
        if (c == quote) quote = 0;
        return true;
    }
    if (c != '"' && c != '\'') return false;
    if (!(c == '\'' && i >= 2 && Lower(line[i - 1]) == 'f' && Lower(line[i - 2]) == 'a')) quote = c;
    return true;
}

std::optional<Word> WordFrom(std::string_view line, size_t at) {
    if (at >= line.size() || !IsNameCharacter(line[at]) || (line[at] >= '0' && line[at] <= '9')) return std::nullopt;
    size_t end = at;
    while (end < line.size() && IsNameCharacter(line[end])) ++end;
    return Word{at, end, line.substr(at, end - at)};
}

}  // namespace

bool IsNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == '?';
}

std::optional<Word> WordAt(std::string_view line, size_t column) {
    if (column > line.size()) column = line.size();
    size_t start = column;
    if (start < line.size() && !IsNameCharacter(line[start]) && start > 0) --start;
    if (start >= line.size() || !IsNameCharacter(line[start])) {
        if (start == 0 || !IsNameCharacter(line[start - 1])) return std::nullopt;
        --start;
    }
    while (start > 0 && IsNameCharacter(line[start - 1])) --start;
    // A name does not begin with a digit: skip the digits of a number.
    while (start < line.size() && line[start] >= '0' && line[start] <= '9') ++start;
    std::optional<Word> w = WordFrom(line, start);
    if (!w || column < w->start || column > w->end) return std::nullopt;
    return w;
}

bool HoldsName(std::string_view line, int column, std::string_view name) {
    if (column < 0 || name.empty()) return false;
    const size_t at = static_cast<size_t>(column), end = at + name.size();
    return end <= line.size() && line.substr(at, name.size()) == name && (at == 0 || !IsNameCharacter(line[at - 1])) &&
           (end == line.size() || !IsNameCharacter(line[end]));
}

size_t CommentStart(std::string_view line) {
    if (!line.empty() && line[0] == '*') return 0;
    char quote = 0;
    for (size_t i = 0; i < line.size(); ++i)
        if (!InString(line, i, quote) && line[i] == ';') return i;
    return line.size();
}

std::vector<size_t> SeparatingCommas(std::string_view line, size_t from, size_t end) {
    std::vector<size_t> commas;
    int depth = 0;
    char quote = 0;
    for (size_t i = from; i < end && i < line.size(); ++i) {
        if (InString(line, i, quote)) continue;
        const char c = line[i];
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (depth > 0) --depth;
        } else if (c == ',' && depth == 0) {
            commas.push_back(i);
        }
    }
    return commas;
}

bool InComment(std::string_view line, size_t column) {
    const size_t comment = CommentStart(line);
    return comment < line.size() && column >= comment;
}

StatementParts SplitStatement(std::string_view line) {
    StatementParts parts;
    line = line.substr(0, CommentStart(line));
    size_t at = 0;
    if (!line.empty() && !IsBlank(line[0])) {
        parts.label = WordFrom(line, 0);
        if (!parts.label) return parts;
        at = parts.label->end;
        if (at < line.size() && line[at] == ':') ++at;
    }
    while (at < line.size() && IsBlank(line[at])) ++at;
    parts.mnemonic = WordFrom(line, at);
    if (!parts.mnemonic) return parts;
    at = parts.mnemonic->end;
    if (at >= line.size() || !IsBlank(line[at])) return parts;
    while (at < line.size() && IsBlank(line[at])) ++at;
    parts.operands = at;
    return parts;
}

std::optional<Word> IncludeName(std::string_view line, bool ignoreCase) {
    const StatementParts parts = SplitStatement(line);
    if (!parts.mnemonic || parts.operands == std::string_view::npos) return std::nullopt;
    std::string word(parts.mnemonic->text);
    if (ignoreCase)
        for (char& c : word) c = Lower(c);
    if (word != "include") return std::nullopt;
    const size_t open = parts.operands;
    if (open >= line.size() || (line[open] != '"' && line[open] != '\'')) return std::nullopt;
    const size_t close = line.find(line[open], open + 1);
    if (close == std::string_view::npos) return std::nullopt;
    return Word{open + 1, close, line.substr(open + 1, close - open - 1)};
}

}  // namespace velk::lsp

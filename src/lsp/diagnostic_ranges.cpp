#include "lsp/diagnostic_ranges.h"

#include <vector>

#include "api/analysis.h"
#include "lsp/source_words.h"

namespace velk::lsp {

namespace {

constexpr int kValueRange = 14, kUndefinedLabel = 15;
constexpr std::string_view kUndefined = "Undefined label ";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The operands of a statement, split at the commas outside quotes and
// parentheses, each without its surrounding blanks.
std::vector<Columns> Operands(std::string_view line, size_t from) {
    std::vector<Columns> out;
    const size_t end = CommentStart(line);
    size_t start = from;
    auto push = [&](size_t to) {
        size_t a = start, b = to;
        while (a < b && IsBlank(line[a])) ++a;
        while (b > a && IsBlank(line[b - 1])) --b;
        if (b > a) out.push_back({a, b});
    };
    for (size_t comma : SeparatingCommas(line, from, end)) {
        push(comma);
        start = comma + 1;
    }
    push(end);
    return out;
}

// A register or condition, bare or in parentheses ("(hl)", "af'").
bool IsRegisterOperand(std::string_view text) {
    if (text.size() >= 2 && text.front() == '(' && text.back() == ')') text = text.substr(1, text.size() - 2);
    if (!text.empty() && text.back() == '\'') text.remove_suffix(1);
    for (char c : text)
        if (!IsNameCharacter(c)) return false;
    return !text.empty() && api::IsKeyword(text);
}

}  // namespace

std::string_view UndefinedName(const DiagnosticRecord& r) {
    if (r.number != kUndefinedLabel || std::string_view(r.text).substr(0, kUndefined.size()) != kUndefined) return {};
    return std::string_view(r.text).substr(kUndefined.size());
}

std::optional<Columns> FaultColumns(const DiagnosticRecord& r, std::string_view line, int nameColumn) {
    if (const std::string_view name = UndefinedName(r); !name.empty()) {
        if (nameColumn >= 0) return Columns{static_cast<size_t>(nameColumn), static_cast<size_t>(nameColumn) + name.size()};
        // Else the name as a whole word of the line, outside its comment.
        const size_t end = CommentStart(line);
        for (size_t at = line.find(name); at != std::string_view::npos && at < end; at = line.find(name, at + 1)) {
            const bool before = at > 0 && IsNameCharacter(line[at - 1]);
            const bool after = at + name.size() < line.size() && IsNameCharacter(line[at + name.size()]);
            if (!before && !after) return Columns{at, at + name.size()};
        }
        return std::nullopt;
    }
    if (!r.macro.empty()) return std::nullopt;  // the line invokes the macro whose line is at fault
    const StatementParts parts = SplitStatement(line);
    if (r.number == kValueRange && parts.operands != std::string_view::npos) {
        std::optional<Columns> only;
        for (const Columns& c : Operands(line, parts.operands)) {
            if (IsRegisterOperand(line.substr(c.from, c.to - c.from))) continue;
            if (only) return std::nullopt;  // two that could hold the value
            only = c;
        }
        return only;
    }
    return std::nullopt;
}

}  // namespace velk::lsp

// What stands at a place of a source line, read the way the scanner reads
// it: names, the quoted file of an include, comments.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velk::lsp {

bool IsNameCharacter(char c);

struct Word {
    size_t start = 0;  // byte columns
    size_t end = 0;
    std::string_view text;
};
// The name under (or just before) byte column `column`, if any.
std::optional<Word> WordAt(std::string_view line, size_t column);
// Whether `name` stands at byte column `column` of `line` as a whole word.
bool HoldsName(std::string_view line, int column, std::string_view name);
// The byte column where a comment starts (a ';' outside a string, or a '*'
// in the first column), or the line's length.
size_t CommentStart(std::string_view line);
// Whether byte column `column` lies in the line's comment (the end of a line
// without one does not: a name may end there).
bool InComment(std::string_view line, size_t column);

// Where a statement's parts stand: the label (a name in the first column),
// the mnemonic and the operands.
struct StatementParts {
    std::optional<Word> label;
    std::optional<Word> mnemonic;
    size_t operands = std::string_view::npos;  // where the operands begin
};
StatementParts SplitStatement(std::string_view line);
// The byte columns of the commas in [from, end) that separate operands (or a
// macro invocation's arguments): those outside strings and parentheses.
std::vector<size_t> SeparatingCommas(std::string_view line, size_t from, size_t end);

// The quoted name of an include statement and its byte columns, when the
// line is one (`ignoreCase`: the keyword as -i reads it).
std::optional<Word> IncludeName(std::string_view line, bool ignoreCase);

}  // namespace velk::lsp

// Positions in a document's text: LSP positions count lines from 0 and
// characters in UTF-16 code units; the assembler counts lines from 1 and
// columns in bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velk::lsp {

// Line `line` (from 0) of `text` without its line end; empty past the end.
std::string_view LineText(std::string_view text, int line);
// The byte offset in `text` of a position; a position past the end of its
// line stands at the line's end, one past the last line at the text's end.
size_t OffsetOf(std::string_view text, int line, int character);
// UTF-16 units of the first `bytes` bytes of a line (a byte that is not
// UTF-8 counts as one unit).
int Utf16Length(std::string_view line, size_t bytes);
// Utf16Length of one line for byte columns asked in increasing order,
// each counted on from the one before: linear in the line, not in the
// line times the columns.
class Utf16Cursor {
public:
    explicit Utf16Cursor(std::string_view line = {}) : line_(line) {}
    int UnitsTo(size_t bytes);

private:
    std::string_view line_;
    size_t at_ = 0;  // where the count stands (a character's start, or the end)
    int units_ = 0;
    size_t asked_ = 0;
};
// The byte column of a UTF-16 column (never inside a character).
size_t ByteColumn(std::string_view line, int character);

// The lines of a text, found once for many look-ups.
class LineTable {
public:
    explicit LineTable(std::string_view text);
    // Line `line` (from 0) without its line end; empty past the end.
    std::string_view Line(int line) const;
    int Count() const { return static_cast<int>(starts_.size()); }

private:
    std::string_view text_;
    std::vector<size_t> starts_;
};

// Replaces the range [start, end) of `text` (LSP positions) by `replacement`.
void ReplaceRange(std::string& text, int startLine, int startCharacter, int endLine, int endCharacter,
                  std::string_view replacement);

}  // namespace velk::lsp

#include "lsp/text_position.h"

#include <algorithm>

namespace velk::lsp {

namespace {

// The bytes of the character starting with `lead` and the UTF-16 units it
// takes.
void CharacterSize(unsigned char lead, size_t& bytes, int& units) {
    if (lead < 0x80 || lead < 0xC0 || lead >= 0xF8) {
        bytes = 1;
        units = 1;
    } else if (lead < 0xE0) {
        bytes = 2;
        units = 1;
    } else if (lead < 0xF0) {
        bytes = 3;
        units = 1;
    } else {
        bytes = 4;
        units = 2;
    }
}

size_t LineStart(std::string_view text, int line) {
    size_t at = 0;
    for (int i = 0; i < line; ++i) {
        const size_t nl = text.find('\n', at);
        if (nl == std::string_view::npos) return std::string_view::npos;
        at = nl + 1;
    }
    return at;
}

}  // namespace

std::string_view LineText(std::string_view text, int line) {
    if (line < 0) return {};
    const size_t start = LineStart(text, line);
    if (start == std::string_view::npos || start > text.size()) return {};
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start && text[end - 1] == '\r') --end;
    return text.substr(start, end - start);
}

int Utf16Length(std::string_view line, size_t bytes) { return Utf16Cursor(line).UnitsTo(bytes); }

int Utf16Cursor::UnitsTo(size_t bytes) {
    bytes = std::min(bytes, line_.size());
    if (bytes < asked_) {
        at_ = 0;
        units_ = 0;
    }
    asked_ = bytes;
    while (at_ < bytes) {
        size_t n;
        int u;
        CharacterSize(static_cast<unsigned char>(line_[at_]), n, u);
        at_ += n;
        units_ += u;
    }
    return units_;
}

size_t ByteColumn(std::string_view line, int character) {
    size_t i = 0;
    int units = 0;
    while (i < line.size() && units < character) {
        size_t n;
        int u;
        CharacterSize(static_cast<unsigned char>(line[i]), n, u);
        if (units + u > character) break;
        i = std::min(i + n, line.size());
        units += u;
    }
    return i;
}

size_t OffsetOf(std::string_view text, int line, int character) {
    if (line < 0) return 0;
    const size_t start = LineStart(text, line);
    if (start == std::string_view::npos) return text.size();
    const std::string_view content = LineText(text, line);
    return start + ByteColumn(content, std::max(character, 0));
}

LineTable::LineTable(std::string_view text) : text_(text) {
    starts_.push_back(0);
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') starts_.push_back(i + 1);
}

std::string_view LineTable::Line(int line) const {
    if (line < 0 || static_cast<size_t>(line) >= starts_.size()) return {};
    const size_t start = starts_[static_cast<size_t>(line)];
    size_t end = static_cast<size_t>(line) + 1 < starts_.size() ? starts_[static_cast<size_t>(line) + 1] - 1 : text_.size();
    if (end > start && text_[end - 1] == '\r') --end;
    return text_.substr(start, end - start);
}

void ReplaceRange(std::string& text, int startLine, int startCharacter, int endLine, int endCharacter,
                  std::string_view replacement) {
    size_t from = OffsetOf(text, startLine, startCharacter);
    size_t to = OffsetOf(text, endLine, endCharacter);
    if (to < from) std::swap(from, to);
    text.replace(from, to - from, replacement);
}

}  // namespace velk::lsp

// What a report is about on its line, where the assembler's report says
// it: the name of an undefined label, the one operand that can hold a
// value out of range.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "api/analysis.h"  // DiagnosticRecord

namespace velk::lsp {

struct Columns {
    size_t from = 0;  // bytes of the line
    size_t to = 0;
};

// The columns of the token at fault; nothing when the report is about the
// whole line. `nameColumn` is where the run read an undefined label's name
// on this line (-1 when unknown).
std::optional<Columns> FaultColumns(const DiagnosticRecord& r, std::string_view line, int nameColumn);

// The name of an "Undefined label X" report, or "".
std::string_view UndefinedName(const DiagnosticRecord& r);

}  // namespace velk::lsp

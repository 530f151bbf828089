// The statement loop.
#pragma once

#include <cassert>
#include <cstdint>
#include <string>

#include "core/lr_memo.h"
#include "i80/line_replay.h"
#include "i80/register_lines.h"

namespace velk {
class Assembler;
}

namespace velk::i80 {

// What the 8080 family's statements keep beyond the shared statement state:
// the condition code of the parse, and the results kept for later
// statements and for pass 2.
struct ParseState {
    int32_t ConditionCode = -1;
    uint32_t conditionsTaken = 0;  // Condition actions so far: whether a parse set the code
#ifndef NDEBUG
    // The running handler's keyword row says that it reads the condition code.
    bool conditionReadable = true;
#endif
    // What pass 1 kept for lines whose outcome cannot change, which pass 2
    // replays.
    LineReplay replay;
    // The paths of the operand parses so far (both passes): a statement of a
    // known shape runs its actions without the parse tables.
    LrMemo parseMemo;
    // Pass 1: results of instructions with register operands alone.
    RegisterLines registerLines;
};

// The condition code the parse left, as a handler reads it: which handlers
// read it is a column of the keyword table, which a debug build checks here.
inline int32_t HandlerCondition(const ParseState& st) {
    assert(st.conditionReadable && "the keyword row does not say that its handler reads the condition code");
    return st.ConditionCode;
}

void QuickParser(Assembler& a);
// Parses the operands of one statement; 0 accepted, 1 failed (reported).
int Parser(Assembler& a);

}  // namespace velk::i80

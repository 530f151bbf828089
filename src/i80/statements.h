// The statement loop and conditional assembly.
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

struct ConditionLevel {
    int active = 1;
    int line = 0;
};

struct StatementState {
    std::string Label;
    uint32_t LabelHash = 0;  // its symbol-table hash, taken when it was read
    int HasLabel = 0;
    int symType = 0;
    int Cycles = 0;
    int32_t LabelValue = 0;
    int InMacroLine = 0;
    int32_t ConditionCode = -1;
    uint32_t conditionsTaken = 0;  // Condition actions so far: whether a parse set the code
#ifndef NDEBUG
    // The running handler's keyword row says that it reads the condition code.
    bool conditionReadable = true;
#endif
    ConditionLevel ConditionStack[10];
    int ConditionSP = 0;
    int NestedIfs = 0;
    // What pass 1 kept for lines whose outcome cannot change, which pass 2
    // replays.
    LineReplay replay;
    // The paths of the operand parses so far (both passes): a statement of a
    // known shape runs its actions without the parse tables.
    LrMemo parseMemo;
    // Pass 1: results of instructions with register operands alone.
    RegisterLines registerLines;
    bool warns = false;  // the statement warns in pass 2
    // The error count when the statement began (a statement with a report
    // is neither kept for pass 2 nor taken as the result of others).
    unsigned errorsAtStart = 0;
};

// The condition code the parse left, as a handler reads it: which handlers
// read it is a column of the keyword table, which a debug build checks here.
inline int32_t HandlerCondition(const StatementState& st) {
    assert(st.conditionReadable && "the keyword row does not say that its handler reads the condition code");
    return st.ConditionCode;
}

void QuickParser(Assembler& a);
// Parses the operands of one statement; 0 accepted, 1 failed (reported).
int Parser(Assembler& a);
int PushIf(Assembler& a, int unused);
int Else(Assembler& a, int unused);
int Endif(Assembler& a, int unused);

}  // namespace velk::i80

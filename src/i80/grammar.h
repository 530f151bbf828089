// The operand grammar of the 8080 family, compiled into LR tables at build
// time from grammar.txt.
#pragma once

#include "core/lr_tables.h"

namespace velk::i80 {

// Action routines named by the grammar's rules, numbered as the generator
// numbers them (0 = no action).
enum GrammarAction : int {
    A_None = 0,
    A_Mark,
    A_Condition,
    A_SetRegister,
    A_SetIndex,
    A_Return,
    A_StartStruct,
    A_StopStruct,
    A_AddStruct,
    A_PadStruct,
    A_Unary,
    A_Binary,
    A_MakeNumber,
    A_PushLocation,
    A_Count
};

extern const LrTables kGrammar;

}  // namespace velk::i80

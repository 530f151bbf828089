// Table layout of the LR engine. The engine knows no grammar: a generated
// source file fills these tables from the grammar file at build time.
#pragma once

#include <cstdint>

namespace velk {

struct LrShift {
    int16_t token;   // terminal number
    int16_t target;  // state to enter
};

struct LrReduce {
    int16_t token;  // lookahead terminal
    int16_t rule;   // rule to reduce by
};

struct LrGoto {
    int16_t nonterminal;
    int16_t target;
};

struct LrState {
    uint16_t shiftBegin, shiftCount;    // slice of LrTables::shifts
    uint16_t reduceBegin, reduceCount;  // slice of LrTables::reduces
    uint16_t gotoBegin, gotoCount;      // slice of LrTables::gotos
    int16_t defaultRule;                // rule number; 0 accepts; -1 is an error
};

struct LrRule {
    uint8_t length;  // symbols on the right-hand side
    uint8_t lhs;     // nonterminal number
    uint8_t action;  // action routine number, 0 = none
    int8_t argument;
};

struct LrTables {
    const LrState* states;
    int stateCount;
    const LrShift* shifts;
    const LrReduce* reduces;
    const LrGoto* gotos;
    const LrRule* rules;
    int ruleCount;
    const char* const* terminalNames;  // indexed by terminal number
    int terminalCount;
    const char* const* nonterminalNames;
    int nonterminalCount;
    // Dense forms of the lists above, for constant-time decisions:
    // actionTable[state * terminalCount + terminal] is the shift target
    // (> 0), -(rule + 1) for the rule to reduce by (explicit or default;
    // -1 accepts), -(1000 + lhs) when that rule has one symbol and no
    // action (a unit step: only the goto is needed), or 0 for an error; gotoTable[state * nonterminalCount +
    // nonterminal] is the goto target or -1.
    const int16_t* actionTable;
    const int16_t* gotoTable;
    // gotoIdTable[state * nonterminalCount + nonterminal] numbers each goto
    // (-1: none); chainTable[id * terminalCount + terminal] is the state
    // reached from that goto once the one-symbol rules without action that
    // the lookahead selects have been taken (all of them go from the same
    // origin), or the goto's own target when there are none.
    const int16_t* gotoIdTable;
    const int16_t* chainTable;
};

}  // namespace velk

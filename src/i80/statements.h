// The statement loop and conditional assembly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
    ConditionLevel ConditionStack[10];
    int ConditionSP = 0;
    int NestedIfs = 0;
    // Equates of source-file lines whose value pass 1 took from numbers and
    // fixed symbols alone, in the order pass 1 met them: pass 2 would find
    // the same value, so it takes it without parsing the line again.
    std::vector<const char*> knownEquateLines;
    std::vector<int32_t> knownEquateValues;
    size_t knownEquateNext = 0;
};

void QuickParser(Assembler& a);
// Parses the operands of one statement; 0 accepted, 1 failed (reported).
int Parser(Assembler& a);
int PushIf(Assembler& a, int unused);
int Else(Assembler& a, int unused);
int Endif(Assembler& a, int unused);

}  // namespace velk::i80

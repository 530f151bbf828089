// Conditional assembly: the stack of if levels and its directives.
#pragma once

namespace velk {

class Assembler;

struct ConditionLevel {
    int active = 1;
    int line = 0;  // of its if, for the report of an if without endif
};

struct ConditionState {
    ConditionLevel ConditionStack[10];
    int ConditionSP = 0;
    // If levels met inside an inactive block, which count for nothing but
    // their endif.
    int NestedIfs = 0;

    // Whether the lines at hand are assembled.
    bool Active() const { return ConditionStack[ConditionSP].active != 0; }
    void Reset() {
        ConditionSP = 0;
        NestedIfs = 0;
    }
};

// The directives; each returns 0 or an error number.
int PushIf(Assembler& a, int unused);
int Else(Assembler& a, int unused);
int Endif(Assembler& a, int unused);

}  // namespace velk

#include "core/conditions.h"

#include "core/assembler.h"
#include "core/error_numbers.h"

namespace velk {

int PushIf(Assembler& a, int) {
    ConditionState& c = a.cond;
    bool condition = false;
    if (!a.vs.Empty()) {
        condition = a.vs.Top().kind != KUndefined && a.vs.Top().value != 0;
        Pop(a);
    }
    if (c.NestedIfs != 0) {
        ++c.NestedIfs;
        return 0;
    }
    if (c.Active()) {
        if (c.ConditionSP >= 9) return kStackOverflow;
        ++c.ConditionSP;
        c.ConditionStack[c.ConditionSP] = {condition ? 1 : 0, CurrentLine2(a)};
        return 0;
    }
    c.NestedIfs = 1;
    return 0;
}

int Else(Assembler& a, int) {
    ConditionState& c = a.cond;
    if (c.ConditionSP == 0) return kElseWithoutIf;
    if (c.NestedIfs == 0) c.ConditionStack[c.ConditionSP].active ^= 1;
    return 0;
}

int Endif(Assembler& a, int) {
    ConditionState& c = a.cond;
    if (c.ConditionSP == 0) return kElseWithoutIf;
    if (c.NestedIfs != 0) --c.NestedIfs;
    else --c.ConditionSP;
    return 0;
}

}  // namespace velk

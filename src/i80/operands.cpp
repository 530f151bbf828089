// The register model: opcode bits and load times by operand code, and the
// grammar actions that push operand codes and record conditions.
#include "i80/operands.h"

#include <utility>

#include "core/assembler.h"
#include "core/value_stack.h"
#include "i80/target_state.h"

namespace velk::i80 {

// Destination bits: 8-bit register in bits 3-5, pair in bits 4-5; index
// operands carry their prefix in bits 8-15; (bc), (de), i and r hold the
// whole opcode of ld a,operand.
const int32_t RegMap1[32] = {
    0x00,   0x08,   0x10,   0x18,   0x20,   0x28,   0x30,   0x38,    // b c d e h l (hl) a
    0x0A,   0x1A,   0x00,   0x10,   0x20,   0x30,                    // (bc) (de) bc de hl sp
    0,      0,      0,      0,      0,      0,                       // 14-19 unused
    0xDD20, 0xDD28, 0xFD20, 0xFD28,                                  // ixh ixl iyh iyl
    0xED57, 0xED5F,                                                  // i r
    0xDD30, 0xFD30,                                                  // (ix+d) (iy+d)
    0,      0,                                                       // 28-29 unused
    0xDD20, 0xFD20,                                                  // ix iy
};

// Source bits: 8-bit register in bits 0-2; (bc), (de), i and r hold the
// whole opcode of ld operand,a.
const int32_t RegMap2[32] = {
    0x00,   0x01,   0x02,   0x03,   0x04,   0x05,   0x06,   0x07,
    0x02,   0x12,   0x00,   0x10,   0x20,   0x30,
    0,      0,      0,      0,      0,      0,
    0xDD04, 0xDD05, 0xFD04, 0xFD05,
    0xED47, 0xED4F,
    0xDD06, 0xFD06,
    0,      0,
    0xDD20, 0xFD20,
};

// Extra cycles for using an operand; entry 0 is an immediate value.
const int32_t RegLoadTime[33] = {
    3,                                  // immediate value
    0, 0, 0, 0, 0, 0, 3, 0,             // b c d e h l (hl) a
    3, 3, 0, 0, 0, 0,                   // (bc) (de) bc de hl sp
    0, 0, 0, 0, 0, 0,                   // 14-19 unused
    4, 4, 4, 4,                         // index-byte registers
    5, 5,                               // i r
    15, 15,                             // indexed memory
    0, 0,                               // 28-29 unused
    4, 4,                               // ix iy
};

int SetRegister(Assembler& a, int code) {
    const int level = a.opt.ExtInstr;
    if (code >= 20 && code <= 23 && level != 3 && level != 5) return 1;
    if (code >= 20 && level < 2) return 1;
    return Push(a, KRegister, code);
}

int SetIndex(Assembler& a, int form) {
    if (a.opt.ExtInstr < 2) return 1;
    ValueStack& vs = a.vs;
    if (form == 0) {
        if (vs.DSP < 0) return 1;
        if (int err = Push(a, KNumber, 0)) return err;
        std::swap(vs.DataStack[vs.DSP], vs.DataStack[vs.DSP - 1]);
        return 0;
    }
    if (vs.DSP < 1) return 1;
    std::swap(vs.DataStack[vs.DSP], vs.DataStack[vs.DSP - 1]);
    if (form == 2) {
        ValueEntry& disp = vs.DataStack[vs.DSP - 1];
        disp.value = static_cast<int32_t>(0u - static_cast<uint32_t>(disp.value));
        disp.forwardName = nullptr;
    }
    return 0;
}

int Condition(Assembler& a, int code) {
    Target(a).parse.ConditionCode = code;
    ++Target(a).parse.conditionsTaken;
    return 0;
}

}  // namespace velk::i80

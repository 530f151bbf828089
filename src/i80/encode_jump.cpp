// Encoders of jp, jr, djnz, call, rst and ret, with the jump and call
// optimisation: pass 1 chooses the short or long form, pass 2 reads the
// choice back from the opcode byte pass 1 stored, so that both passes lay
// the code out alike.
#include <cstdint>

#include "core/assembler.h"
#include "core/diagnostics.h"
#include "core/memory_image.h"
#include "core/source_stack.h"
#include "i80/encode_common.h"
#include "i80/encoders.h"
#include "i80/target_state.h"

namespace velk::i80 {

using namespace enc;

namespace {

enum JumpKind { kJp = 0, kJr = 1, kDjnz = 2 };

constexpr int kJrCycles = 12, kLoopCycles = 13, kExpandedLoopCycles = 14;

struct JumpTarget {
    const ValueEntry* operand = nullptr;
    bool defined = false;
    int32_t value = 0;
    int32_t d = 0;  // displacement of a relative form
};

bool OptimisationOn(const Assembler& a) { return a.opt.NoOpt == 0; }
int LongCycles(const Assembler& a) { return Level(a) == 1 ? 11 : 10; }
bool DispInRange(int32_t d) { return d >= -128 && d <= 127; }
bool IsRestart(int32_t v) { return (v & ~0x38) == 0; }

// Targets of jumps and calls, and the rst operand.
int CheckTarget(const Assembler& a, const ValueEntry& e) {
    if (e.kind != KNumber) return 0;
    if (e.value < -32767 || e.value > 65535) return kValueRange;
    if (a.mem.MemSize != 0 && (e.value < 0 || e.value >= a.mem.MemSize)) return kValueRange;
    return 0;
}

// d = target - location - 2; velk-dos computes it on 16 bits.
int32_t Displacement(const Assembler& a, int32_t target) {
    const uint32_t diff =
        static_cast<uint32_t>(target) - static_cast<uint32_t>(a.mem.LocationCounter) - 2u;
    if (a.profile.wrap16) return static_cast<int16_t>(static_cast<uint16_t>(diff));
    return static_cast<int32_t>(diff);
}

[[noreturn]] void InternalError(Assembler& a, const char* what) {
    const int lc = a.mem.LocationCounter;
    a.Printf("Internal error: %s %02x %02x in line %u\n", what, GetByte(a, lc) & 0xFF,
             GetByte(a, lc + 1) & 0xFF, static_cast<unsigned>(CurrentLine2(a)));
    ExitRun(127);
}

int EmitLong(Assembler& a, int cc, const JumpTarget& t) {
    a.st.Cycles = LongCycles(a);
    EmitB(a, cc < 0 ? 0xC3 : 0xC2 + 8 * cc);
    return EmitOperandWord(a, *t.operand, t.defined ? t.value : a.mem.LocationCounter);
}

// A relative form: opcode, then d; FE (a jump to itself) for an undefined
// target, and FE with error 16 for one out of reach.
int EmitRelative(Assembler& a, int opcode, int cycles, const JumpTarget& t) {
    a.st.Cycles = cycles;
    EmitB(a, opcode);
    if (!t.defined) return EmitB(a, 0xFE);
    if (!DispInRange(t.d)) {
        EmitB(a, 0xFE);
        return kUnreachable;
    }
    return EmitB(a, t.d);
}

int EmitShort(Assembler& a, int cc, const JumpTarget& t) {
    return EmitRelative(a, cc < 0 ? 0x18 : 0x20 + 8 * cc, kJrCycles, t);
}

int EmitLoop(Assembler& a, const JumpTarget& t) { return EmitRelative(a, 0x10, kLoopCycles, t); }

// dec b, jp nz,target.
int EmitExpandedLoop(Assembler& a, const JumpTarget& t) {
    a.st.Cycles = kExpandedLoopCycles;
    EmitB(a, 0x05);
    EmitB(a, 0xC2);
    return EmitOperandWord(a, *t.operand, t.defined ? t.value : 0);
}

int FixedPath(Assembler& a, int kind, int cc, const JumpTarget& t) {
    if (kind == kJr) {
        if (cc >= 4) return kSyntax;
        return EmitShort(a, cc, t);
    }
    if (kind == kDjnz) return EmitLoop(a, t);
    return EmitLong(a, cc, t);
}

int ChoosingPath(Assembler& a, int kind, int cc, const JumpTarget& t) {
    const bool near = DispInRange(t.d);
    if (kind == kJr) {
        if (cc >= 4 || !IsZ80(a)) return EmitLong(a, cc, t);
        return (!t.defined || near) ? EmitShort(a, cc, t) : EmitLong(a, cc, t);
    }
    if (kind == kDjnz) {
        if (IsZ80(a) && (!t.defined || near)) return EmitLoop(a, t);
        return EmitExpandedLoop(a, t);
    }
    if (cc < 4 && IsZ80(a) && t.defined && near) return EmitShort(a, cc, t);
    return EmitLong(a, cc, t);
}

int RepeatingPath(Assembler& a, int kind, int cc, const JumpTarget& t) {
    a.st.Cycles = LongCycles(a);
    const int b = GetByte(a, a.mem.LocationCounter) & 0xFF;
    switch (b) {
    case 0x05:
        if (kind != kDjnz) InternalError(a, "jump");
        return EmitExpandedLoop(a, t);
    case 0x10:
        if (kind != kDjnz) InternalError(a, "jump");
        return EmitLoop(a, t);
    case 0x18:
    case 0x20:
    case 0x28:
    case 0x30:
    case 0x38: return EmitShort(a, cc, t);
    default: return EmitLong(a, cc, t);
    }
}

int JumpIndirect(Assembler& a) {
    int p = a.vs.DSP, code = 0;
    if (!ReadRegister(a, p, code)) return kSyntax;
    if (code == kHL) {
        a.st.Cycles = IsZ80(a) ? 4 : 5;
        return Emit(a, 0xE9);
    }
    if (!IsIndexPair(code)) return kSyntax;
    a.st.Cycles = 8;
    return Emit(a, Prefix(code) | 0xE9);
}

const ValueEntry* TopValue(Assembler& a) {
    int p = a.vs.DSP;
    return ReadValue(a, p);
}

int EmitCall(Assembler& a, int opcode, const JumpTarget& t) {
    EmitB(a, opcode);
    return EmitOperandWord(a, *t.operand, t.defined ? t.value : a.mem.LocationCounter);
}

int Restart(Assembler& a, const ValueEntry& e) {
    if (e.kind != KNumber) return Emit(a, 0xC7);
    if (!IsRestart(e.value)) return kValueRange;
    return Emit(a, 0xC7 + e.value);
}

}  // namespace

int Jump(Assembler& a, int arg) {
    if (HandlerMarker(a.vs) == 2) return JumpIndirect(a);
    if (HandlerMarker(a.vs) == 1) Target(a).parse.ConditionCode = -1;
    // djnz takes no condition: one written is ignored.
    const int cc = arg == kDjnz ? -1 : HandlerCondition(Target(a).parse);
    if (!OptimisationOn(a) && arg != kJp && !IsZ80(a)) return kSyntax;
    const ValueEntry* e = TopValue(a);
    if (e == nullptr) return kSyntax;
    if (int err = CheckTarget(a, *e)) return err;
    JumpTarget t;
    t.operand = e;
    t.defined = e->kind == KNumber;
    t.value = ValueOf(*e);
    t.d = Displacement(a, t.value);
    if (!OptimisationOn(a)) return FixedPath(a, arg, cc, t);
    if (a.Pass == 0) return ChoosingPath(a, arg, cc, t);
    return RepeatingPath(a, arg, cc, t);
}

int Call(Assembler& a, int arg) {
    const ValueEntry* e = TopValue(a);
    if (e == nullptr) return kSyntax;
    if (int err = CheckTarget(a, *e)) return err;
    if (arg == 1) return Restart(a, *e);
    JumpTarget t;
    t.operand = e;
    t.defined = e->kind == KNumber;
    t.value = ValueOf(*e);
    const int cc = HandlerCondition(Target(a).parse);
    if (cc >= 0) return EmitCall(a, 0xC4 + 8 * cc, t);
    const bool restart = t.defined && IsRestart(t.value);
    if (OptimisationOn(a) && a.Pass == 1) {
        const int b = GetByte(a, a.mem.LocationCounter) & 0xFF;
        if (b == 0xCD) return EmitCall(a, 0xCD, t);
        if (!restart || 0xC7 + t.value != b) InternalError(a, "call");
        a.st.Cycles = 11;
        return EmitB(a, b);
    }
    if (OptimisationOn(a) && restart) {
        a.st.Cycles = 11;
        return EmitB(a, 0xC7 + t.value);
    }
    a.st.Cycles = 17;
    return EmitCall(a, 0xCD, t);
}

int Ret(Assembler& a, int opcode) {
    const int cc = HandlerCondition(Target(a).parse);
    if (cc >= 0) return Emit(a, 0xC0 + 8 * cc);
    a.st.Cycles = 10;
    return Emit(a, opcode);
}

}  // namespace velk::i80

// Small helpers shared by the instruction encoders: level tests, operand
// codes, range rules and reading operands off the value stack.
#pragma once

#include <cstdint>

#include "core/assembler.h"
#include "core/error_numbers.h"
#include "i80/operands.h"

namespace velk::i80::enc {

// Operand codes of the register model.
inline constexpr int kImmediate = -1;
inline constexpr int kMemHL = 6;
inline constexpr int kA = 7;
inline constexpr int kMemBC = 8;
inline constexpr int kMemDE = 9;
inline constexpr int kBC = 10;
inline constexpr int kDE = 11;
inline constexpr int kHL = 12;
inline constexpr int kSP = 13;
inline constexpr int kRegI = 24;
inline constexpr int kRegR = 25;
inline constexpr int kIndexIX = 26;
inline constexpr int kIndexIY = 27;
inline constexpr int kIX = 30;
inline constexpr int kIY = 31;

inline int Level(const Assembler& a) { return a.opt.ExtInstr; }
inline bool IsZ80(const Assembler& a) { return a.opt.ExtInstr >= 2; }
inline bool IsZ180(const Assembler& a) { return a.opt.ExtInstr == 4; }

inline bool IsR8(int code) { return code >= 0 && code <= 7 && code != kMemHL; }       // a b c d e h l
inline bool IsR8OrMemHL(int code) { return code >= 0 && code <= 7; }
inline bool IsIndexByte(int code) { return code >= 20 && code <= 23; }
inline bool IsIndexBase(int code) { return code == kIndexIX || code == kIndexIY; }
inline bool IsIndexPair(int code) { return code == kIX || code == kIY; }
inline bool IsPair(int code) { return code >= kBC && code <= kSP; }      // bc de hl sp
inline bool IsValidCode(int code) { return code >= 0 && code < 32; }
// An 8-bit source: value, register, (hl), index byte or indexed memory.
inline bool IsSource8(int code) {
    return code == kImmediate || IsR8OrMemHL(code) || IsIndexByte(code) || IsIndexBase(code);
}

inline int32_t Map1(int code) { return RegMap1[code]; }
inline int32_t Map2(int code) { return RegMap2[code]; }
inline int32_t LoadTime(int code) { return RegLoadTime[code + 1]; }
// The DD or FD prefix of an index operand, in bits 8-15.
inline int32_t Prefix(int code) { return RegMap1[code] & 0xFF00; }

// A range test applies to numbers only: an undefined value passes.
inline bool InRange(const ValueEntry& e, int32_t lo, int32_t hi) {
    return e.kind != KNumber || (e.value >= lo && e.value <= hi);
}
inline bool ByteOk(const ValueEntry& e) { return InRange(e, -128, 255); }
inline bool DispOk(const ValueEntry& e) { return InRange(e, -128, 127); }
inline bool WordOk(const ValueEntry& e) { return InRange(e, -32768, 65535); }
inline int32_t ValueOf(const ValueEntry& e) { return e.kind == KNumber ? e.value : 0; }

// One operand as the grammar leaves it: a code entry, and for an immediate
// value or an indexed operand the entry below it.
struct Operand {
    int code = 0;
    const ValueEntry* value = nullptr;  // the value or the displacement
    bool Indexed() const { return IsIndexBase(code); }
};

// Reads the operand whose code entry lies at index p and moves p below it.
inline bool ReadOperand(Assembler& a, int& p, Operand& o) {
    if (p < 0 || p > a.vs.DSP) return false;
    const ValueEntry& e = a.vs.DataStack[p];
    if (e.kind != KRegister || e.value < kImmediate || e.value >= 32) return false;
    o.code = e.value;
    o.value = nullptr;
    --p;
    if (o.code == kImmediate || IsIndexBase(o.code)) {
        if (p < 0 || a.vs.DataStack[p].kind == KRegister) return false;
        o.value = &a.vs.DataStack[p];
        --p;
    }
    return true;
}

// Reads a plain value entry at index p and moves p below it.
inline const ValueEntry* ReadValue(Assembler& a, int& p) {
    if (p < 0 || p > a.vs.DSP || a.vs.DataStack[p].kind == KRegister) return nullptr;
    return &a.vs.DataStack[p--];
}

// Reads a register code entry at index p (no value below it).
inline bool ReadRegister(Assembler& a, int& p, int& code) {
    if (p < 0 || p > a.vs.DSP) return false;
    const ValueEntry& e = a.vs.DataStack[p];
    if (e.kind != KRegister || !IsValidCode(e.value)) return false;
    code = e.value;
    --p;
    return true;
}

// The displacement of an indexed operand is in range (other operands pass).
inline bool DispOk(const Operand& o) { return !o.Indexed() || DispOk(*o.value); }

}  // namespace velk::i80::enc

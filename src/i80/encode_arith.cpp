// Encoders of the computing instructions: 8- and 16-bit arithmetic and
// logic, increment and decrement, negation, the CB-page rotates, shifts and
// bit operations, and the Z180 multiply and test.
#include "core/assembler.h"
#include "core/directives.h"
#include "core/memory_image.h"
#include "i80/encode_common.h"
#include "i80/encoders.h"

namespace velk::i80 {

using namespace enc;

namespace {

constexpr int kFieldAdd = 0x00, kFieldAdc = 0x08, kFieldSbc = 0x18;
constexpr int kBss = 2;

// Reads the single operand on top of the stack (with its value below).
bool TopOperand(Assembler& a, Operand& o) {
    int p = a.vs.DSP;
    return ReadOperand(a, p, o);
}

// Emits an opcode whose operand may be indexed: prefix and opcode, then
// the displacement.
int EmitWithDisplacement(Assembler& a, int opcode, const Operand& o) {
    Emit(a, opcode);
    if (o.Indexed()) return EmitB(a, o.value->value);
    return a.mem.Overwrite;
}

// The CB page: CB op, or prefix CB d op for an indexed operand.
int EmitCB(Assembler& a, const Operand& o, int op) {
    if (!o.Indexed()) return Emit(a, 0xCB00 | op | Map2(o.code));
    Emit(a, Prefix(o.code) | 0xCB);
    EmitB(a, o.value->value);
    return EmitB(a, op | 0x06);
}

// add16 hl,rr / ix,rr / iy,rr: dst is hl or an index pair.
int Add16Pairs(Assembler& a, int field, int dst, int src) {
    if (field == kFieldAdd) {
        if (dst == kHL ? !IsPair(src) : (src != dst && src != kBC && src != kDE && src != kSP))
            return kSyntax;
        a.st.Cycles = dst == kHL ? (IsZ80(a) ? 11 : 10) : 15;
        return Emit(a, Prefix(dst) | Map1(src) | 0x09);
    }
    if (field != kFieldAdc && field != kFieldSbc) return kSyntax;
    if (!IsZ80(a) || dst != kHL || !IsPair(src)) return kSyntax;
    a.st.Cycles = 15;
    return Emit(a, 0xED00 | (Map1(src) + (field == kFieldAdc ? 0x4A : 0x42)));
}

// bit, res and set with the bit number below the operand.
int BitOperation(Assembler& a, int field) {
    int p = a.vs.DSP;
    Operand o;
    if (!ReadOperand(a, p, o)) return kSyntax;
    const ValueEntry* bit = ReadValue(a, p);
    if (bit == nullptr || !(IsR8OrMemHL(o.code) || o.Indexed())) return kSyntax;
    if (!DispOk(o) || !InRange(*bit, 0, 7)) return kValueRange;
    const bool test = field == 0x40;
    if (o.Indexed())
        a.st.Cycles = test ? 20 : 23;
    else if (o.code == kMemHL)
        a.st.Cycles = test ? 12 : 15;
    else
        a.st.Cycles = 8;
    return EmitCB(a, o, field + 8 * ValueOf(*bit));
}

}  // namespace

int Add(Assembler& a, int field) {
    Operand o;
    if (!TopOperand(a, o) || !IsSource8(o.code)) return kSyntax;
    if (!DispOk(o)) return kValueRange;
    a.st.Cycles += LoadTime(o.code);
    if (o.code == kImmediate) {
        EmitB(a, 0xC6 + field);
        if (!ByteOk(*o.value)) return kValueRange;
        return EmitB(a, o.value->value);
    }
    return EmitWithDisplacement(a, Map2(o.code) | (0x80 + field), o);
}

int Add16(Assembler& a, int field) {
    if (HandlerMarker(a.vs) == 0) return Add(a, field);
    int p = a.vs.DSP, src = 0, dst = 0;
    if (!ReadRegister(a, p, src) || !ReadRegister(a, p, dst)) return kSyntax;
    if (dst != kHL && !IsIndexPair(dst)) return kSyntax;
    return Add16Pairs(a, field, dst, src);
}

int IncDec(Assembler& a, int arg) {
    Operand o;
    if (!TopOperand(a, o)) return kSyntax;
    const bool z80 = IsZ80(a);
    if (IsPair(o.code) || IsIndexPair(o.code)) {
        a.st.Cycles += z80 ? 2 : 1;
        if (IsIndexPair(o.code)) a.st.Cycles += 4;
        return Emit(a, Map1(o.code) | (arg ? 0x0B : 0x03));
    }
    if (!IsR8OrMemHL(o.code) && !IsIndexByte(o.code) && !o.Indexed()) return kSyntax;
    if (!DispOk(o)) return kValueRange;
    if (o.Indexed())
        a.st.Cycles = 23;
    else if (o.code == kMemHL)
        a.st.Cycles += z80 ? 7 : 6;
    else if (IsIndexByte(o.code))
        a.st.Cycles += 4;
    else if (!z80)
        a.st.Cycles += 1;
    return EmitWithDisplacement(a, Map1(o.code) | (0x04 + arg), o);
}

int Negate(Assembler& a, int /*arg*/) {
    if (IsZ80(a)) return Emit(a, 0xED44);
    // No neg on the 8080: complement, then increment the accumulator.
    a.st.Cycles = 9;
    Emit(a, 0x2F);
    return Emit(a, 0x3C);
}

int Shift(Assembler& a, int field) {
    if (!IsZ80(a)) return kSyntax;
    Operand o;
    if (!TopOperand(a, o) || !(IsR8OrMemHL(o.code) || o.Indexed())) return kSyntax;
    if (!DispOk(o)) return kValueRange;
    if (o.Indexed())
        a.st.Cycles = 23;
    else if (o.code == kMemHL)
        a.st.Cycles = 15;
    else
        a.st.Cycles = 8;
    return EmitCB(a, o, field);
}

int Bit(Assembler& a, int field) {
    if (!IsZ80(a)) return kSyntax;
    return BitOperation(a, field);
}

int Set(Assembler& a, int field) {
    if (HandlerMarker(a.vs) == 0) {
        if (a.st.Label.empty()) return kLabelMissing;
        return Equate(a, 1);
    }
    if (!IsZ80(a)) return kSyntax;
    if (a.mem.CurrSegment == kBss) return kBssData;
    return BitOperation(a, field);
}

int MultZ180(Assembler& a, int /*arg*/) {
    if (!IsZ180(a)) return kSyntax;
    int p = a.vs.DSP, code = 0;
    if (!ReadRegister(a, p, code) || !IsPair(code)) return kSyntax;
    return Emit(a, 0xED4C | Map1(code));
}

int Tst180(Assembler& a, int /*arg*/) {
    if (!IsZ180(a)) return kSyntax;
    Operand o;
    if (!TopOperand(a, o) || !(IsR8OrMemHL(o.code) || o.code == kImmediate)) return kSyntax;
    a.st.Cycles += LoadTime(o.code);
    if (o.code != kImmediate) return Emit(a, 0xED04 | Map1(o.code));
    Emit(a, 0xED64);
    if (!ByteOk(*o.value)) return kValueRange;
    return EmitB(a, o.value->value);
}

}  // namespace velk::i80

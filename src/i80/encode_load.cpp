// Encoders of the data-movement instructions: every form of ld, the
// exchanges, and push/pop with lists of register pairs.
#include "core/assembler.h"
#include "core/diagnostics.h"
#include "core/memory_image.h"
#include "i80/encode_common.h"
#include "i80/encoders.h"

namespace velk::i80 {

using namespace enc;

namespace {

// The operand forms of ld, as the grammar numbers them.
enum LoadForm {
    kLoadA = 0,          // ld a,src8
    kLoadAPartner = 1,   // ld a,(bc) / (de) / i / r
    kLoadAMem = 2,       // ld a,(nn)
    kLoadR = 3,          // ld r,src8
    kLoadXSrc = 4,       // ld x,a/b/c/d/e/n
    kLoadXX = 5,         // ld x,x
    kStorePartner = 6,   // ld (bc) / (de) / i / r,a
    kStoreMem = 7,       // ld m,a/b/c/d/e/n
    kStoreMemHL = 8,     // ld m,h/l
    kLoadPairImm = 9,    // ld rr,nn
    kLoadPairPair = 10,  // ld rr,rr
    kLoadPairMem = 11,   // ld rr,(nn)
    kStoreAMem = 12,     // ld (nn),a
    kStorePairMem = 13,  // ld (nn),rr
};

int CyclesOfLevel(const Assembler& a, int at8080, int atZ80) { return IsZ80(a) ? atZ80 : at8080; }

// Cycles of the forms that follow the additive rule: the row's count plus
// the operand's load time, plus one for a plain register on the 8080.
void AddLoadTime(Assembler& a, int code) {
    a.st.Cycles += LoadTime(code);
    if (!IsZ80(a) && LoadTime(code) == 0) a.st.Cycles += 1;
}

// An 8-bit load between `dst` and `src`, either of which may be indexed
// (never both). `checkValueFirst` is false only for ld a,n, which emits
// its opcode before it checks the value.
int Load8(Assembler& a, const Operand& dst, const Operand& src, bool checkValueFirst) {
    if (!DispOk(dst) || !DispOk(src)) return kValueRange;
    const Operand& mem = dst.Indexed() ? dst : src;
    if (src.code == kImmediate) {
        if (checkValueFirst && !ByteOk(*src.value)) return kValueRange;
        Emit(a, Map1(dst.code) | 0x06);
        if (mem.Indexed()) EmitB(a, mem.value->value);
        if (!ByteOk(*src.value)) return kValueRange;
        return EmitB(a, src.value->value);
    }
    if (dst.code == src.code) WarnNop(a);
    Emit(a, 0x40 | Map1(dst.code) | Map2(src.code));
    if (mem.Indexed()) EmitB(a, mem.value->value);
    return a.mem.Overwrite;
}

// ld a,src (the a is a keyword and leaves no code) and ld r,src; the
// additive cycle rule applies.
int LoadRegister(Assembler& a, bool toA) {
    int p = a.vs.DSP;
    Operand src, dst;
    dst.code = kA;
    if (!ReadOperand(a, p, src) || (!toA && !ReadOperand(a, p, dst))) return kSyntax;
    if (!IsR8(dst.code) || !IsSource8(src.code)) return kSyntax;
    AddLoadTime(a, src.code);
    return Load8(a, dst, src, !toA);
}

// ld x,src (form 4) and ld x,x (form 5).
int LoadIndexByte(Assembler& a) {
    int p = a.vs.DSP;
    Operand src, dst;
    if (!ReadOperand(a, p, src) || !ReadOperand(a, p, dst) || !IsIndexByte(dst.code)) return kSyntax;
    const bool plain = src.code == kImmediate || (src.code >= 0 && src.code <= 3) || src.code == kA;
    const bool sameIndex = IsIndexByte(src.code) && Prefix(src.code) == Prefix(dst.code);
    if (!plain && !sameIndex) return kSyntax;
    a.st.Cycles = src.code == kImmediate ? 13 : 8;
    if (src.code == kImmediate) {
        if (!ByteOk(*src.value)) return kValueRange;
        Emit(a, Map1(dst.code) | 0x06);
        return EmitB(a, src.value->value);
    }
    if (dst.code == src.code) WarnNop(a);
    return Emit(a, 0x40 | Map1(dst.code) | Map2(src.code));
}

// ld m,src with m (hl), (ix+d) or (iy+d) (forms 7 and 8).
int StoreMemory(Assembler& a) {
    int p = a.vs.DSP;
    Operand src, dst;
    if (!ReadOperand(a, p, src) || !ReadOperand(a, p, dst)) return kSyntax;
    if (dst.code != kMemHL && !dst.Indexed()) return kSyntax;
    if (src.code != kImmediate && !IsR8(src.code)) return kSyntax;
    a.st.Cycles = dst.Indexed() ? 19 : (src.code == kImmediate ? 10 : 7);
    return Load8(a, dst, src, true);
}

// ld a,(bc) / (de) / i / r and the reverse (forms 1 and 6): the tables hold
// the whole opcodes.
int LoadPartner(Assembler& a, bool toA) {
    int p = a.vs.DSP, code = 0;
    if (!ReadRegister(a, p, code)) return kSyntax;
    if (code != kMemBC && code != kMemDE && code != kRegI && code != kRegR) return kSyntax;
    a.st.Cycles += LoadTime(code);
    return Emit(a, toA ? Map1(code) : Map2(code));
}

// ld a,(nn) and ld (nn),a.
int LoadAMemory(Assembler& a, int opcode) {
    int p = a.vs.DSP;
    const ValueEntry* addr = ReadValue(a, p);
    if (addr == nullptr) return kSyntax;
    a.st.Cycles = 13;
    EmitB(a, opcode);
    return EmitOperandWord(a, *addr, ValueOf(*addr));
}

int LoadPairImmediate(Assembler& a) {
    int p = a.vs.DSP, code = 0;
    const ValueEntry* value = ReadValue(a, p);
    if (value == nullptr || !ReadRegister(a, p, code)) return kSyntax;
    if (!IsPair(code) && !IsIndexPair(code)) return kSyntax;
    a.st.Cycles = IsIndexPair(code) ? 14 : 10;
    Emit(a, Map1(code) | 0x01);
    return EmitOperandWord(a, *value, ValueOf(*value));
}

// ld rr,(nn) (`load`) and ld (nn),rr: hl and the index registers have
// their own opcodes, the other pairs the ED page.
int PairMemory(Assembler& a, int pair, const ValueEntry& addr, bool load) {
    if (!IsPair(pair) && !IsIndexPair(pair)) return kSyntax;
    int opcode;
    if (pair == kHL) {
        opcode = load ? 0x2A : 0x22;
        a.st.Cycles = 16;
    } else if (IsIndexPair(pair)) {
        opcode = Prefix(pair) | (load ? 0x2A : 0x22);
        a.st.Cycles = 20;
    } else {
        if (!IsZ80(a)) return kSyntax;
        opcode = (load ? 0xED4B : 0xED43) | Map1(pair);
        a.st.Cycles = 20;
    }
    Emit(a, opcode);
    return EmitOperandWord(a, addr, ValueOf(addr));
}

int LoadPairMemory(Assembler& a) {
    int p = a.vs.DSP, pair = 0;
    const ValueEntry* addr = ReadValue(a, p);
    if (addr == nullptr || !ReadRegister(a, p, pair)) return kSyntax;
    return PairMemory(a, pair, *addr, true);
}

int StorePairMemory(Assembler& a) {
    int p = a.vs.DSP, pair = 0;
    if (!ReadRegister(a, p, pair)) return kSyntax;
    const ValueEntry* addr = ReadValue(a, p);
    if (addr == nullptr) return kSyntax;
    if (!WordOk(*addr)) return kValueRange;
    return PairMemory(a, pair, *addr, false);
}

// The register-pair copies that ld rr,rr expands to.
struct PairCopy {
    int dst, src;
    int first, second;  // opcodes; second 0 when there is one instruction
    int cycles8080, cyclesZ80;
};

constexpr PairCopy kPairCopies[] = {
    {kHL, kBC, 0x60, 0x69, 10, 8},       {kHL, kDE, 0x62, 0x6B, 10, 8},
    {kBC, kDE, 0x42, 0x4B, 10, 8},       {kBC, kHL, 0x44, 0x4D, 10, 8},
    {kDE, kBC, 0x50, 0x59, 10, 8},       {kDE, kHL, 0x54, 0x5D, 10, 8},
    {kBC, kIX, 0xDD44, 0xDD4D, 16, 16},  {kBC, kIY, 0xFD44, 0xFD4D, 16, 16},
    {kDE, kIX, 0xDD54, 0xDD5D, 16, 16},  {kDE, kIY, 0xFD54, 0xFD5D, 16, 16},
    {kIX, kBC, 0xDD60, 0xDD69, 16, 16},  {kIY, kBC, 0xFD60, 0xFD69, 16, 16},
    {kIX, kDE, 0xDD62, 0xDD6B, 16, 16},  {kIY, kDE, 0xFD62, 0xFD6B, 16, 16},
    {kSP, kHL, 0xF9, 0, 5, 6},           {kSP, kIX, 0xDDF9, 0, 10, 10},
    {kSP, kIY, 0xFDF9, 0, 10, 10},
};

int LoadPairPair(Assembler& a) {
    int p = a.vs.DSP, src = 0, dst = 0;
    if (!ReadRegister(a, p, src) || !ReadRegister(a, p, dst)) return kSyntax;
    if (src == dst) {
        a.st.Cycles = 0;
        WarnNop(a);
        return 0;
    }
    for (const PairCopy& c : kPairCopies) {
        if (c.dst != dst || c.src != src) continue;
        a.st.Cycles = CyclesOfLevel(a, c.cycles8080, c.cyclesZ80);
        Emit(a, c.first);
        if (c.second != 0) Emit(a, c.second);
        return a.mem.Overwrite;
    }
    return kSyntax;
}

}  // namespace

void WarnNop(Assembler& a) {
    a.st.warns = true;  // pass 2 must assemble the line itself to warn
    if (a.Pass == 1 && !a.opt.Quiet && !a.opt.noWarning) Warning(a, "Probably unintended NOP");
}

int Load(Assembler& a, int /*arg*/) {
    if (a.vs.DSP < 0) return kSyntax;
    const ValueEntry& top = a.vs.Top();
    if (!WordOk(top)) return kValueRange;
    switch (HandlerMarker(a.vs)) {
    case kLoadA: return LoadRegister(a, true);
    case kLoadAPartner: return LoadPartner(a, true);
    case kLoadAMem: return LoadAMemory(a, 0x3A);
    case kLoadR: return LoadRegister(a, false);
    case kLoadXSrc:
    case kLoadXX: return LoadIndexByte(a);
    case kStorePartner: return LoadPartner(a, false);
    case kStoreMem:
    case kStoreMemHL: return StoreMemory(a);
    case kLoadPairImm: return LoadPairImmediate(a);
    case kLoadPairPair: return LoadPairPair(a);
    case kLoadPairMem: return LoadPairMemory(a);
    case kStoreAMem: return LoadAMemory(a, 0x32);
    case kStorePairMem: return StorePairMemory(a);
    default: return kSyntax;
    }
}

int Exchange(Assembler& a, int /*arg*/) {
    switch (HandlerMarker(a.vs)) {
    case 0: return Emit(a, 0xEB);
    case 1:
        if (!IsZ80(a)) return kSyntax;
        return Emit(a, 0x08);
    case 2: {
        // ex hl,(sp) names hl as a keyword and leaves no operand code.
        int p = a.vs.DSP, code = kHL;
        if (p >= 0 && !ReadRegister(a, p, code)) return kSyntax;
        if (code == kHL) {
            a.st.Cycles = CyclesOfLevel(a, 18, 19);
            return Emit(a, 0xE3);
        }
        if (!IsIndexPair(code)) return kSyntax;
        a.st.Cycles = 23;
        return Emit(a, Prefix(code) | 0xE3);
    }
    default: return kSyntax;
    }
}

int StackOp(Assembler& a, int arg) {
    const bool push = arg == 1;
    const int count = a.vs.DSP + 1;
    for (int i = 0; i < count; ++i) {
        const ValueEntry& e = a.vs.DataStack[push ? i : count - 1 - i];
        if (e.kind != KRegister || !(IsPair(e.value) || IsIndexPair(e.value))) return kSyntax;
    }
    a.st.Cycles = 0;
    for (int i = 0; i < count; ++i) {
        const int code = a.vs.DataStack[push ? i : count - 1 - i].value;
        const bool index = IsIndexPair(code);
        Emit(a, Map1(code) + (push ? 0xC5 : 0xC1));
        a.st.Cycles += (push ? 11 : 10) + (index ? 4 : 0);
    }
    return 0;
}

}  // namespace velk::i80

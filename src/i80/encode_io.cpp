// Encoders of the port instructions (in, out and the Z180's in0, out0,
// tstio) and of the interrupt-mode instruction im.
#include "core/assembler.h"
#include "core/memory_image.h"
#include "i80/encode_common.h"
#include "i80/encoders.h"

namespace velk::i80 {

using namespace enc;

namespace {

// Forms of in and out: the keyword value (in 0, out 3) plus the port form
// (0 a port number, 1 the port (c), 2 in (c) without a register).
enum PortForm { kInPort = 0, kInC = 1, kInCOnly = 2, kOutPort = 3, kOutC = 4 };

constexpr int kPortCCycles = 12;

// in r,(n): the accumulator has its own opcode, the other registers the
// Z180's ED page. The port is checked before the register.
int InPort(Assembler& a) {
    int p = a.vs.DSP, reg = 0;
    const ValueEntry* port = ReadValue(a, p);
    if (port == nullptr || !ReadRegister(a, p, reg)) return kSyntax;
    if (!ByteOk(*port)) return kValueRange;
    if (reg == kA) {
        EmitB(a, 0xDB);
    } else {
        if (!IsR8(reg) || !IsZ180(a)) return kSyntax;
        Emit(a, 0xED00 | Map1(reg));
    }
    return EmitB(a, port->value);
}

// out (n),r: the register decides first, the port is checked after the
// opcode went out.
int OutPort(Assembler& a) {
    int p = a.vs.DSP, reg = 0;
    if (!ReadRegister(a, p, reg)) return kSyntax;
    const ValueEntry* port = ReadValue(a, p);
    if (port == nullptr) return kSyntax;
    if (reg == kA) {
        EmitB(a, 0xD3);
    } else {
        if (!IsR8(reg) || !IsZ180(a)) return kSyntax;
        Emit(a, 0xED01 | Map1(reg));
    }
    if (!ByteOk(*port)) return kValueRange;
    return EmitB(a, port->value);
}

// in r,(c) and out (c),r. The index-byte registers have no such encoding.
int PortC(Assembler& a, int base) {
    int p = a.vs.DSP, reg = 0;
    if (!ReadRegister(a, p, reg) || !IsR8(reg)) return kSyntax;
    a.st.Cycles = kPortCCycles;
    return Emit(a, base | Map1(reg));
}

}  // namespace

int InOut(Assembler& a, int arg) {
    const int marker = HandlerMarker(a.vs);
    if (marker != 0 && !IsZ80(a)) return kSyntax;
    switch (arg + marker) {
    case kInPort: return InPort(a);
    case kInC: return PortC(a, 0xED40);
    case kInCOnly:
        a.st.Cycles = kPortCCycles;
        return Emit(a, 0xED70);
    case kOutPort: return OutPort(a);
    case kOutC: return PortC(a, 0xED41);
    default: return kSyntax;
    }
}

int InOutZ180(Assembler& a, int arg) {
    // Only a port number has an encoding: (c) and in0 (c) are refused.
    if (!IsZ180(a) || HandlerMarker(a.vs) != 0) return kSyntax;
    int p = a.vs.DSP, reg = 0;
    const ValueEntry* port = nullptr;
    if (arg == 0) {
        port = ReadValue(a, p);
        if (port == nullptr || !ReadRegister(a, p, reg)) return kSyntax;
    } else {
        if (!ReadRegister(a, p, reg)) return kSyntax;
        port = ReadValue(a, p);
        if (port == nullptr) return kSyntax;
    }
    if (!ByteOk(*port)) return kValueRange;
    if (!IsR8(reg)) return kSyntax;
    Emit(a, (arg == 0 ? 0xED00 : 0xED01) | Map1(reg));
    return EmitB(a, port->value);
}

int Tstio180(Assembler& a, int /*arg*/) {
    if (!IsZ180(a)) return kSyntax;
    int p = a.vs.DSP;
    const ValueEntry* mask = ReadValue(a, p);
    if (mask == nullptr) return kSyntax;
    Emit(a, 0xED74);
    if (!ByteOk(*mask)) return kValueRange;
    return EmitB(a, mask->value);
}

int SetIntMode(Assembler& a, int /*arg*/) {
    if (!IsZ80(a)) return kSyntax;
    int p = a.vs.DSP;
    const ValueEntry* mode = ReadValue(a, p);
    if (mode == nullptr) return kSyntax;
    if (mode->kind != KNumber) return Emit(a, 0xED46);
    switch (mode->value) {
    case 0: return Emit(a, 0xED46);
    case 1: return Emit(a, 0xED56);
    case 2: return Emit(a, 0xED5E);
    case 3:
        if (Level(a) != 5) return kValueRange;
        return Emit(a, 0xED4E);
    default: return kValueRange;
    }
}

}  // namespace velk::i80

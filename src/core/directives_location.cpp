// Location, segment and symbol directives: org, code/data/bss, end, equ and
// the assignments, opt/noopt and nop with a count.
#include <cstdint>

#include "core/assembler.h"
#include "core/directives.h"
#include "core/error_numbers.h"

namespace velk {

namespace {

bool OutsideMemory(Assembler& a, int32_t address) {
    return a.mem.MemSize != 0 &&
           static_cast<uint32_t>(address) >= static_cast<uint32_t>(a.mem.MemSize);
}

int32_t& SavedLocation(Assembler& a, int segment) {
    if (segment == 1) return a.mem.DataLocation;
    if (segment == 2) return a.mem.BSSLocation;
    return a.mem.CodeLocation;
}

}  // namespace

int Org(Assembler& a, int) {
    if (a.vs.Empty()) return kUndefined;
    ValueEntry& e = a.vs.Top();
    if (e.kind == KUndefined) return kUndefined;
    if (e.value < -32768 || e.value > 65535) return kValueRange;
    int32_t address = e.value;
    Pop(a);
    if (a.Pass == 0 && (GetByte(a, address & 0xFFFF) & 0x100) != 0) return kBadOrigin;
    // A negative origin stands for the address 65536 plus the operand.
    a.st.HasLabel = 1;
    a.st.LabelValue = address;
    a.mem.LocationCounter = address & 0xFFFF;
    return OutsideMemory(a, a.mem.LocationCounter) ? kOutside : 0;
}

int Segment(Assembler& a, int arg) {
    SavedLocation(a, a.mem.CurrSegment) = a.mem.LocationCounter;
    a.mem.CurrSegment = arg;
    a.mem.LocationCounter = SavedLocation(a, arg);
    return OutsideMemory(a, a.mem.LocationCounter) ? kOutside : 0;
}

int End(Assembler& a, int) {
    if (HandlerMarker(a.vs) == 0 || a.vs.Empty()) return 0;
    a.st.HasLabel = 1;
    ValueEntry& e = a.vs.Top();
    if (e.kind != KUndefined) {
        int32_t v = e.value;
        if (a.mem.MemSize != 0 && (v < 0 || OutsideMemory(a, v))) return kValueRange;
        if (v < -32767 || v > 65535) return kValueRange;
    }
    int32_t start = e.kind == KUndefined ? 0 : e.value;
    Pop(a);
    a.dir.StartAddress = start;
    a.st.LabelValue = start;
    return 0;
}

int Equate(Assembler& a, int arg) {
    a.st.HasLabel = 1;
    if (a.st.Label.empty()) return kLabelMissing;
    int32_t value = 0;
    if (!a.vs.Empty()) {
        value = a.vs.Top().kind == KUndefined ? 0 : a.vs.Top().value;
        Pop(a);
    }
    a.st.LabelValue = value;
    int status = SetIdentifier(a, a.st.Label, a.st.LabelHash, value, arg == 0 ? Fixed : Variable, 0x50);
    if (status == 4) return kRedefinition;
    // A constant whose value moved between the passes (a forward reference
    // seen as 0 in pass 1) is a phase error; assignments may change freely.
    if (status == 18 && arg == 0) return kPhase;
    return 0;
}

int Optimize(Assembler& a, int arg) {
    if (a.opt.NoOpt != 1) a.opt.NoOpt = arg;
    return 0;
}

int Nop(Assembler& a, int arg) {
    int32_t count = 1;
    if (HandlerMarker(a.vs) == 1 && !a.vs.Empty()) {
        ValueEntry& e = a.vs.Top();
        if (e.kind == KUndefined) return kUndefined;
        if (e.value < -32768 || e.value > 65535) return kValueRange;
        count = e.value;
        Pop(a);
        if (count <= 0) return kValueRange;
    }
    if (count >= 100) {
        a.st.Cycles = 99;
    } else {
        int64_t cycles = static_cast<int64_t>(a.st.Cycles) * count;
        a.st.Cycles = cycles > 99 ? 99 : static_cast<int>(cycles);
    }
    for (int32_t i = 0; i < count; ++i)
        if (Emit(a, arg) != 0) break;
    return a.mem.Overwrite;
}

}  // namespace velk

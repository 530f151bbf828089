// Data directives: bytes and strings, words and longs, reserved space and
// alignment, and the character map applied to the strings of byte lists.
#include <cstdint>

#include "core/assembler.h"
#include "core/directives.h"
#include "core/error_numbers.h"

namespace velk {

namespace {

bool InByteRange(int32_t v) { return v >= -128 && v <= 255; }
bool InWordRange(int32_t v) { return v >= -32768 && v <= 65535; }

// Emits the bytes of a string operand through the character map.
void EmitMappedString(Assembler& a, std::string& text) {
    size_t n = ConvertString(text);
    if (n > text.size()) n = text.size();
    for (size_t i = 0; i < n; ++i) EmitB(a, a.chars.StringCharMap[static_cast<uint8_t>(text[i])]);
}

// Emits `count` zero bytes, stopping at the first overwrite or range status.
void EmitZeros(Assembler& a, int64_t count) {
    for (int64_t i = 0; i < count; ++i)
        if (EmitB(a, 0) != 0) break;
}

int ReserveSpace(Assembler& a) {
    a.st.symType |= 1;
    if (a.vs.Empty()) return kUndefined;
    ValueEntry& e = a.vs.Top();
    if (e.kind == KUndefined) return kUndefined;
    if (e.value < 1 || e.value > 65535) return kValueRange;
    int32_t count = e.value;
    Pop(a);
    EmitZeros(a, count);
    return a.mem.Overwrite;
}

// Zero bytes needed to bring the emission point up to a multiple of n.
int64_t AlignPadding(Assembler& a, int32_t n) {
    int64_t address = static_cast<int64_t>(a.mem.LocationCounter) + a.mem.ByteCount;
    if (a.profile.wrap16) address &= 0xFFFF;
    int64_t rest = address % n;
    if (rest < 0) rest += n;
    if (a.profile.alignFullWhenAligned) return n - rest;
    return rest == 0 ? 0 : n - rest;
}

int Align(Assembler& a) {
    int32_t n = 2;
    if (HandlerMarker(a.vs) == 1 && !a.vs.Empty()) {
        ValueEntry& e = a.vs.Top();
        if (e.kind == KUndefined) return kUndefined;
        if (e.value < 2 || e.value > 65535) return kValueRange;
        n = e.value;
        Pop(a);
    }
    EmitZeros(a, AlignPadding(a, n));
    return a.mem.Overwrite;
}

// The list form of cmap: a start index, then numbers and strings stored
// from there on.
int MapList(Assembler& a) {
    uint8_t* map = a.chars.StringCharMap;
    ValueEntry& first = a.vs.At(0);
    if (first.kind == KUndefined) return kUndefined;
    // Only entries 0..255 exist: a negative start is refused like any other
    // index outside the map.
    if (first.value < 0 || first.value > 255) return kValueRange;
    int32_t index = first.value;
    for (int i = 1; i <= a.vs.DSP; ++i) {
        ValueEntry& e = a.vs.At(i);
        if (e.kind == KUndefined) return kUndefined;
        if (e.kind == KString) {
            for (char c : e.text) {
                if (index > 255) return kValueRange;
                map[index++] = static_cast<uint8_t>(c);
            }
            continue;
        }
        if (!InByteRange(e.value) || index > 255) return kValueRange;
        map[index++] = static_cast<uint8_t>(e.value);
    }
    a.vs.Clear();
    return 0;
}

}  // namespace

int ByteList(Assembler& a, int) {
    a.st.symType |= 1;
    for (int i = 0; i <= a.vs.DSP; ++i) {
        ValueEntry& e = a.vs.At(i);
        if (e.kind == KString) {
            EmitMappedString(a, e.text);
        } else if (e.kind == KUndefined) {
            EmitB(a, 0);
        } else {
            if (!InByteRange(e.value)) return kValueRange;
            EmitB(a, e.value & 0xFF);
        }
    }
    a.vs.Clear();
    return a.mem.Overwrite;
}

int WordList(Assembler& a, int arg) {
    a.st.symType |= arg == 0 ? 2 : 4;
    for (int i = 0; i <= a.vs.DSP; ++i) {
        ValueEntry& e = a.vs.At(i);
        int32_t v = e.kind == KUndefined ? 0 : e.value;
        if (arg != 0) {
            EmitL(a, v);
            continue;
        }
        if (!InWordRange(v)) return kValueRange;
        EmitOperandWord(a, e, v & 0xFFFF);
    }
    a.vs.Clear();
    return a.mem.Overwrite;
}

int DefSpace(Assembler& a, int arg) { return arg == 0 ? ReserveSpace(a) : Align(a); }

int CharMap(Assembler& a, int) {
    uint8_t* map = a.chars.StringCharMap;
    if (HandlerMarker(a.vs) == 0 || a.vs.Empty()) {
        for (int k = 0; k < 256; ++k) map[k] = static_cast<uint8_t>(k);
        a.chars.charMapIdentity = true;
        return 0;
    }
    a.chars.charMapIdentity = false;
    if (HandlerMarker(a.vs) == 2) return MapList(a);
    ValueEntry& e = a.vs.Top();
    if (e.kind == KUndefined) return kUndefined;
    if (!InByteRange(e.value)) return kValueRange;
    for (int k = 0; k < 256; ++k) map[k] = static_cast<uint8_t>(e.value);
    Pop(a);
    return 0;
}

}  // namespace velk

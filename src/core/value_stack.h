// The value stack that carries every operand of a statement: numbers,
// strings, undefined values and operand codes, with the operators on them.
#pragma once

#include <cassert>
#include <cstdint>
#include <string>

namespace velk {

class Assembler;
struct SymbolRecord;

enum ValueKind : uint8_t { KNumber = 1, KString = 2, KUndefined = 3, KRegister = 5 };

struct ValueEntry {
    uint8_t kind = 0;
    int32_t value = 0;
    // Pass 1: the name not yet defined that this undefined value is, when
    // it stands as read (no operator has taken it).
    const SymbolRecord* forwardName = nullptr;
    std::string text;  // the text of a string entry (not yet escape-decoded)
};

inline constexpr int kDataStackSize = 100;

struct ValueStack {
    ValueEntry DataStack[kDataStackSize];
    int DSP = -1;
    int32_t Marker = 0;
    uint32_t marks = 0;  // Mark actions taken so far: whether a parse set the marker
#ifndef NDEBUG
    // The running handler's keyword row says that it reads the marker.
    bool markerReadable = true;
#endif

    ValueEntry& Top() { return DataStack[DSP]; }
    ValueEntry& At(int i) { return DataStack[i]; }
    bool Empty() const { return DSP < 0; }
    void Clear() { DSP = -1; }
};

// The operand marker, as a handler reads it: which handlers read it is a
// column of the keyword table (a kept result of a statement depends on it
// there), which a debug build checks here.
inline int32_t HandlerMarker(const ValueStack& vs) {
    assert(vs.markerReadable && "the keyword row does not say that its handler reads the marker");
    return vs.Marker;
}

// All return 0 or an error number.
int Push(Assembler& a, int kind, int32_t value);
int PushString(Assembler& a, const char* text, size_t length);
int PushLocation(Assembler& a, int unused);
int MakeNumber(Assembler& a, int unused);
int Binary(Assembler& a, int op);
int Unary(Assembler& a, int op);
int Mark(Assembler& a, int n);
// Pops the top entry (the caller has read it).
void Pop(Assembler& a);
// Decodes the backslash escapes of `text` in place; returns the byte count.
size_t ConvertString(std::string& text);

}  // namespace velk

// The 8080 family's part of the run context: the scanner's state and what
// its statements keep.
#pragma once

#include <new>

#include "core/assembler.h"
#include "i80/scanner.h"
#include "i80/statements.h"
#include "i80/target.h"

namespace velk::i80 {

struct TargetState {
    ScannerState scan;
    ParseState parse;
};

// The target's state in the run context, at a fixed place in it (the room
// holds that object from the context's construction to its destruction).
inline TargetState& Target(Assembler& a) { return *reinterpret_cast<TargetState*>(a.target.bytes); }
inline const TargetState& Target(const Assembler& a) { return *reinterpret_cast<const TargetState*>(a.target.bytes); }

// Takes the statement's class token as the next token, as Scanner does: the
// first token of every parse, taken without the call.
inline int TakeFeed(Assembler& a) {
    ScannerState& s = Target(a).scan;
    const int t = s.Feed;
    s.Feed = 0;
    if (t == T_struct_class) a.st.StructBusy = 1;
    s.lastToken = t;
    return t;
}

}  // namespace velk::i80

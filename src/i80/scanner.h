// The scanner: cuts the current line into tokens, pushing the values of
// numbers, strings and symbol references onto the value stack as it reads them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "i80/tokens.h"

namespace velk {
class Assembler;
}

namespace velk::i80 {

struct ScannerState {
    const char* input = "";  // next unread character of the line
    const char* token = "";  // first character of the latest token
    char Identifier[256] = {};
    // Of the latest identifier: its length, its hash (the symbol table's,
    // taken as it was read) and whether it holds an upper-case letter.
    uint32_t IdentifierLength = 0;
    uint32_t IdentifierHash = 0;
    bool IdentifierUpper = false;
    int lastToken = 0;
    int Feed = 0;
    int StateMachine = 0;
    int LabelColumn = 0;
    int StructBusy = 0;
    uint8_t StringCharMap[256] = {};
    // StringCharMap maps every character to itself: set by a character map
    // directive that restores it (and at the start of each pass), cleared by
    // one that changes it.
    bool charMapIdentity = true;
    int overflowReported = 0;  // the scanner has reported a full value stack
    // The statement read something whose value may differ in pass 2: a
    // symbol not yet fixed, the location counter, a string while the
    // character map is not the identity (data lists store strings through
    // it, and pass 2 may meet another map where a block runs in it alone).
    bool impure = false;
    // The statement read a string (through the identity map, or it is impure).
    bool readString = false;
    // Pass 1, of an impure statement: the names not yet defined that it read
    // (each pushed as an undefined value), and whether anything else made it
    // impure. With nothing else, and each of those names placed as a word
    // of its own (MemoryImage::forwardWords), pass 2 need only put their
    // values into its bytes.
    uint32_t forwardNames = 0;
    bool unsettled = false;
    // Pass 2 reads the first token of a statement: a line that pass 1 found
    // complete is passed over whole (kKnownLine).
    bool statementStart = false;

    // Where the scanner stands in the line, to read a part of it again.
    struct Position {
        const char* input;
        const char* token;
        int lastToken;
        int Feed;
        int StateMachine;
        int LabelColumn;
    };
    Position Save() const { return {input, token, lastToken, Feed, StateMachine, LabelColumn}; }
    void Restore(const Position& p) {
        input = p.input;
        token = p.token;
        lastToken = p.lastToken;
        Feed = p.Feed;
        StateMachine = p.StateMachine;
        LabelColumn = p.LabelColumn;
    }
};

// The scanner's answer for a line passed over whole.
inline constexpr int kKnownLine = -100;

// raw = 1: identifiers are returned without a symbol look-up.
int Scanner(Assembler& a, int raw);
// Whether the next token is the statement's class token, and taking it as
// Scanner does: the first token of every parse, taken without the call.
inline bool HasFeed(const ScannerState& s) { return s.Feed != 0; }
inline int TakeFeed(ScannerState& s) {
    const int t = s.Feed;
    s.Feed = 0;
    if (t == T_struct_class) s.StructBusy = 1;
    s.lastToken = t;
    return t;
}
// The latest identifier, at most seven bytes long, as a PackedWord: one
// load from the identifier buffer (which holds more), the rest cut off.
inline uint64_t PackedIdentifier(const ScannerState& s) {
    uint64_t word;
    std::memcpy(&word, s.Identifier, sizeof word);
    return word & ((uint64_t{1} << (8 * s.IdentifierLength)) - 1);
}
// The folded hash of a word with upper-case letters (the rare case).
unsigned FoldedIdentifierHash(const ScannerState& s);

// The folded hash of the latest identifier for a keyword look-up; false when
// it cannot be a keyword (upper case where case counts, or too long).
inline bool KeywordHash(const ScannerState& s, bool ignoreCase, size_t maxLength, unsigned& hash) {
    if (s.IdentifierLength > maxLength) return false;
    if (!s.IdentifierUpper) {
        hash = s.IdentifierHash;
        return true;
    }
    // Keywords are written in lower case: with case significant, a word
    // with an upper-case letter is none.
    if (!ignoreCase) return false;
    hash = FoldedIdentifierHash(s);
    return true;
}
// Drops the rest of the current line.
void DiscardLine(Assembler& a);

}  // namespace velk::i80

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
    int overflowReported = 0;  // the scanner has reported a full value stack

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

// raw = 1: identifiers are returned without a symbol look-up.
int Scanner(Assembler& a, int raw);
// The line at hand is used up: the next token comes from the next line.
inline bool LineUsedUp(const ScannerState& s) { return *s.input == '\0' && s.StateMachine == 0 && s.Feed == 0; }
// With the line used up: reads the next line, as the next token would, and
// sets the scanner at its start; false at the end of the input, which the
// next token then reports.
bool ReadNextLine(Assembler& a);
// Takes the label of the line at hand (a name in its first column) as the
// statement's label, as the statement loop reads it.
void TakeLineLabel(Assembler& a);
// Sets the scanner as the parse of the whole line leaves it (the line end
// read).
void LeaveAtLineEnd(Assembler& a);
// Whether the next token is the statement's class token, and taking it as
// Scanner does: the first token of every parse, taken without the call.
inline bool HasFeed(const ScannerState& s) { return s.Feed != 0; }
// TakeFeed (i80/target_state.h) takes it.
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

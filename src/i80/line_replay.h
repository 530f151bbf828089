// Line replay: pass 1 keeps what it found for source-file lines whose
// outcome cannot change in pass 2, and pass 2 applies it instead of
// assembling those lines again.
//   - Equates whose value came from numbers and fixed symbols: pass 2 takes
//     the value without parsing.
//   - Instructions, data lists, reserved space and alignment made from
//     numbers and fixed symbols (no $, no string unless the character map is
//     the identity), or whose only unknowns are names defined further on,
//     each standing alone as a word of the bytes (a fixup, filled in with
//     the name's value in pass 2): pass 2 places the bytes.
// A line is kept by its address in its file's contents, and pass 2 meets
// the kept lines in the order pass 1 did. A line that stands elsewhere in
// pass 2, meets another optimisation setting or a character map no longer
// the identity, or whose fixups do not fit, is assembled again.
//
// The statement loop calls the Note functions in pass 1 and the others in
// pass 2; nothing else reads the kept lines.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/chunked_list.h"
#include "core/statement_reads.h"
#include "i80/keywords.h"
#include "i80/line_keys.h"

namespace velk {
class Assembler;
}

namespace velk::i80 {

class LineReplay {
public:
    // Equate lines, with their values.
    LineKeys equateLines;
    ChunkedList<int32_t> equateValues;
    // For each equate line, whether it did nothing in pass 1 but define a
    // constant, with no report (it is final: pass 2 passes over it once the
    // line is read), and its length: 0 when it is not final; else its length
    // in its file (line feed included) when pass 1 read it whole and it is
    // at most 255 bytes long (pass 2 can pass over it without reading it),
    // else kFinalEquate.
    ChunkedList<uint8_t> equateLength;
    static constexpr uint8_t kFinalEquate = 1;  // no equate line is that short
    size_t equateNext = 0;

    // Code lines: instructions, data lines and reserved space.
    LineKeys codeLines;
    struct Code {
        uint16_t location;  // lines standing elsewhere are not replayed
        uint16_t memSize;   // the memory size then: a later memsize holds in pass 2
        uint16_t count;     // its bytes follow those of the lines before in codeBytes
        int16_t cycles;
        int8_t marker;      // operand state the statement leaves behind
        int8_t conditionCode;
        // The line placed its bytes in pass 1 with no report, its label (if
        // any) among them: pass 2 places them once the line is read. A line
        // that is not final is assembled again.
        uint8_t final : 1;
        // The optimisation setting (NoOpt + 1) then: a block that switches
        // it in pass 2 alone makes pass 2 assemble the line anew.
        uint8_t optimisation : 2;
        uint8_t readString : 1;  // its bytes came through the identity character map
        // Fixups among its bytes, in codeFixups: words that hold names not
        // yet defined in pass 1.
        uint8_t fixups : 2;
        uint8_t labelled : 1;  // the line defines a label (at its address)
        uint8_t length;        // in its file when read whole and at most 255 bytes long, else 0
    };
    static_assert(sizeof(Code) == 12, "a kept code line a page holds 341 of");
    ChunkedList<Code> code;
    ChunkedList<uint8_t, 65536> codeBytes;
    ChunkedList<StatementReads::Fixup> codeFixups;
    size_t codeNext = 0;
    size_t codeByteNext = 0;   // the first byte of the line at codeNext
    size_t codeFixupNext = 0;  // its first fixup

    // The fast path "replay" is on in this run: pass 1 keeps lines, pass 2
    // replays them.
    bool active = true;
    // Pass 1: what the statement at hand kept.
    enum class Kept : uint8_t { Nothing, Equate, Constant, Code } kept = Kept::Nothing;
};

// Pass 1. An equate's operand has been read: keeps its value when it came
// from numbers and fixed symbols alone (`constant`: a constant's equate, not
// an assignment). True when kept.
bool NoteEquate(Assembler& a, bool constant);
// A statement that only places bytes is done with result 0: keeps its bytes
// where it stands.
void NoteCode(Assembler& a);
// The statement is done: what it kept becomes final when it made no report.
void NoteStatementDone(Assembler& a);

// Pass 2. A source-file line has just been read at the start of a
// statement: when pass 1 found it final and it stands as it stood, applies
// it (an equate's value form, a code line's bytes) and leaves the scanner at
// the line end; true then. The line is done but for its listing line.
bool ReplayLine(Assembler& a);
// An equate statement whose line pass 1 kept without finding it final:
// pushes the kept value as the parse would; true then.
bool RecallEquate(Assembler& a);

// With no listing or observer: passes over the lines that need nothing but
// counting, one after another, straight from the file's contents from `key`
// on, doing for each what reading and assembling it would do: comment lines
// and empty lines, and in pass 2 (`known`) the final kept lines. Stops at the
// first line that needs more.
void PassFileLines(Assembler& a, bool known, const char* key);
// Whether the file line at `line` may hold nothing but a comment (the quick
// test before passing it; the file ends at `end`).
bool MayBeComment(const char* line, const char* end);

}  // namespace velk::i80

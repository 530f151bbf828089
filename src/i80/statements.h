// The statement loop and conditional assembly.
#pragma once

#include <cstdint>
#include <string>

#include "core/chunked_list.h"
#include "core/lr_memo.h"
#include "core/memory_image.h"
#include "i80/line_keys.h"
#include "i80/register_lines.h"

namespace velk {
class Assembler;
}

namespace velk::i80 {

struct ConditionLevel {
    int active = 1;
    int line = 0;
};

struct StatementState {
    std::string Label;
    uint32_t LabelHash = 0;  // its symbol-table hash, taken when it was read
    int HasLabel = 0;
    int symType = 0;
    int Cycles = 0;
    int32_t LabelValue = 0;
    int InMacroLine = 0;
    int32_t ConditionCode = -1;
    uint32_t conditionsTaken = 0;  // Condition actions so far: whether a parse set the code
    ConditionLevel ConditionStack[10];
    int ConditionSP = 0;
    int NestedIfs = 0;
    // Equates of source-file lines whose value pass 1 took from numbers and
    // fixed symbols alone, in the order pass 1 met them: pass 2 would find
    // the same value, so it takes it without parsing the line again.
    LineKeys knownEquateLines;
    ChunkedList<int32_t> knownEquateValues;
    // For each equate line, whether it did nothing in pass 1 but define a
    // constant, with no report (it is final: pass 2 passes over it once the
    // line is read), and its length: 0 when it is not final; else its length
    // in its file (line feed included) when pass 1 read it whole and it is
    // at most 255 bytes long (pass 2 can pass over it without reading it),
    // else kFinalEquate.
    ChunkedList<uint8_t> knownEquateLength;
    static constexpr uint8_t kFinalEquate = 1;  // no equate line is that short
    size_t knownEquateNext = 0;
    // Likewise instructions, data lines and reserved space whose bytes pass
    // 1 made from numbers and fixed symbols alone (or with words for names
    // defined further on, which pass 2 fills in): pass 2 places the same
    // bytes.
    LineKeys knownCodeLines;
    struct KnownCode {
        uint16_t location;  // lines standing elsewhere are not remembered
        uint16_t memSize;   // the memory size then: a later memsize holds in pass 2
        uint16_t count;   // its bytes follow those of the lines before in knownCodeBytes
        int16_t cycles;
        int8_t marker;    // operand state the statement leaves behind
        int8_t conditionCode;
        // The line placed its bytes in pass 1 with no report, its label (if
        // any) among them: pass 2 places them once the line is read.
        uint8_t final : 1;
        // The optimisation setting (NoOpt + 1) then: a block that switches
        // it in pass 2 alone makes pass 2 assemble the line anew.
        uint8_t optimisation : 2;
        uint8_t readString : 1;  // its bytes came through the identity character map
        // Words among its bytes that hold names not yet defined in pass 1
        // (in knownCodeWords): pass 2 puts the names' values there.
        uint8_t forwardWords : 2;
        uint8_t length;  // in its file when read whole and at most 255 bytes long, else 0
    };
    static_assert(sizeof(KnownCode) == 12, "a known code line a page holds 341 of");
    ChunkedList<KnownCode> knownCode;
    ChunkedList<uint8_t, 65536> knownCodeBytes;
    ChunkedList<MemoryImage::ForwardWord> knownCodeWords;
    size_t knownCodeNext = 0;
    size_t knownCodeByteNext = 0;  // the first byte of the line at knownCodeNext
    size_t knownCodeWordNext = 0;  // its first forward word
    // The paths of the operand parses so far (both passes): a statement of a
    // known shape runs its actions without the parse tables.
    LrMemo parseMemo;
    // Pass 1: results of instructions with register operands alone.
    RegisterLines registerLines;
    bool warns = false;  // the statement warns in pass 2
    // Pass 1: what the statement remembered for pass 2, and the error count
    // when it began (a statement with a report is not passed over).
    enum class Remembered : uint8_t { Nothing, Equate, Constant, Code } remembered = Remembered::Nothing;
    unsigned errorsAtStart = 0;
};

void QuickParser(Assembler& a);
// Pass 2, a line just read at the start of a statement: true when it is a
// constant's equate line that pass 1 found complete. The line is then done
// but for its listing line, and the scanner is at its end.
bool PassKnownLine(Assembler& a);
// Parses the operands of one statement; 0 accepted, 1 failed (reported).
int Parser(Assembler& a);
int PushIf(Assembler& a, int unused);
int Else(Assembler& a, int unused);
int Endif(Assembler& a, int unused);

}  // namespace velk::i80

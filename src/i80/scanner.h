// The scanner: cuts the current line into tokens, pushing the values of
// numbers, strings and symbol references onto the value stack as it reads them.
#pragma once

#include <cstdint>

namespace velk {
class Assembler;
}

namespace velk::i80 {

struct ScannerState {
    const char* input = "";  // next unread character of the line
    const char* token = "";  // first character of the latest token
    char Identifier[256] = {};
    int lastToken = 0;
    int Feed = 0;
    int StateMachine = 0;
    int LabelColumn = 0;
    int StructBusy = 0;
    uint8_t StringCharMap[256] = {};
    int overflowReported = 0;  // the scanner has reported a full value stack
};

// raw = 1: identifiers are returned without a symbol look-up.
int Scanner(Assembler& a, int raw);
// Drops the rest of the current line.
void DiscardLine(Assembler& a);

}  // namespace velk::i80

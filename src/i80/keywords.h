// The keyword table of mnemonics and directives.
#pragma once

#include <cstdint>

namespace velk {
class Assembler;
}

namespace velk::i80 {

using Handler = int (*)(Assembler&, int);

struct KeywordRow {
    const char* name;  // null in the assignment row
    uint8_t classToken;
    uint8_t labelRule;
    uint8_t ifMode;
    uint8_t cyclesZ80;
    uint8_t cycles8080;
    Handler handler;
    int32_t value;
};

extern const KeywordRow LookupTable[];
extern const int kNamedRows;  // 119

// Compares as `CompareFunction` does: exact, or ignoring the case of A-Z.
int CompareFunction(bool ignoreCase, const char* a, const char* b);
// Binary search of the named rows; null when the word is no keyword.
const KeywordRow* FindKeyword(Assembler& a, const char* word);
const KeywordRow* AssignmentRow();

}  // namespace velk::i80

// The keyword table of mnemonics and directives.
#pragma once

#include "core/text_case.h"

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
    // What the handler reads that the parse may not set (ReadsMarker,
    // ReadsCondition): a result kept for statements of the same text is
    // taken only where these hold the values it was made with.
    uint8_t reads;
};

inline constexpr uint8_t ReadsMarker = 1;     // the operand marker (HandlerMarker)
inline constexpr uint8_t ReadsCondition = 2;  // the condition code (HandlerCondition)

extern const KeywordRow LookupTable[];
extern const int kNamedRows;  // 119

// Binary search of the named rows; null when the word is no keyword.
const KeywordRow* FindKeyword(Assembler& a, const char* word);
// The row of the identifier the scanner read last, or null.
const KeywordRow* FindScannedKeyword(Assembler& a);
const KeywordRow* AssignmentRow();

}  // namespace velk::i80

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
    // What the handler reads that the parse may not set (ReadsMarker,
    // ReadsCondition): a result kept for statements of the same text is
    // taken only where these hold the values it was made with.
    uint8_t reads;
};

inline constexpr uint8_t ReadsMarker = 1;     // the operand marker (HandlerMarker)
inline constexpr uint8_t ReadsCondition = 2;  // the condition code (HandlerCondition)

extern const KeywordRow LookupTable[];
extern const int kNamedRows;  // 119

// The comparison of every keyword look-up: exact, or ignoring the case of
// the letters A-Z (option -i). Both order the lower-case tables alike.
inline int CompareFunction(bool ignoreCase, const char* a, const char* b) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* q = reinterpret_cast<const unsigned char*>(b);
    if (!ignoreCase) {
        while (*p && *p == *q) ++p, ++q;
        return *p - *q;
    }
    auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; };
    while (*p && lower(*p) == lower(*q)) ++p, ++q;
    return lower(*p) - lower(*q);
}
// Binary search of the named rows; null when the word is no keyword.
const KeywordRow* FindKeyword(Assembler& a, const char* word);
// The row of the identifier the scanner read last, or null.
const KeywordRow* FindScannedKeyword(Assembler& a);
const KeywordRow* AssignmentRow();

}  // namespace velk::i80

#include "i80/scanner.h"

#include <array>
#include <cstring>
#include <string_view>

#include "core/assembler.h"
#include "core/error_numbers.h"
#include "i80/keywords.h"
#include "i80/name_hash.h"
#include "i80/target_state.h"
#include "i80/tokens.h"

namespace velk::i80 {

namespace {

enum CharClassCode : int8_t {
    CIllegal = 0,
    CBlank,
    CLineEnd,
    CDigit,
    CIdent,
    CHexPrefix,
    CQuote,
    COctal,
    COperator,
};

constexpr std::array<int8_t, 256> MakeCharClass() {
    std::array<int8_t, 256> t{};
    t['\t'] = CBlank;
    t[' '] = CBlank;
    t['\n'] = CLineEnd;
    for (int c = '0'; c <= '9'; ++c) t[c] = CDigit;
    for (int c = 'A'; c <= 'Z'; ++c) t[c] = CIdent;
    for (int c = 'a'; c <= 'z'; ++c) t[c] = CIdent;
    t['_'] = CIdent;
    t['.'] = CIdent;
    t['?'] = CIdent;
    t['#'] = CHexPrefix;
    t['$'] = CHexPrefix;
    t['\''] = CQuote;
    t['"'] = CQuote;
    t['@'] = COctal;
    for (char c : std::string_view("!%&()*+,-/:;<=>[]^|~")) t[static_cast<unsigned char>(c)] = COperator;
    return t;
}

constexpr std::array<int8_t, 256> MakeAsciiToValue() {
    std::array<int8_t, 256> t{};
    for (auto& v : t) v = -1;
    for (int c = '0'; c <= '9'; ++c) t[c] = static_cast<int8_t>(c - '0');
    for (int c = 'A'; c <= 'Z'; ++c) t[c] = static_cast<int8_t>(c - 'A' + 10);
    for (int c = 'a'; c <= 'z'; ++c) t[c] = static_cast<int8_t>(c - 'a' + 10);
    return t;
}

constexpr std::array<int8_t, 256> CharClass = MakeCharClass();

// Characters that continue an identifier: the identifier and digit classes.
constexpr std::array<bool, 256> MakeIdentifierPart() {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c) t[static_cast<size_t>(c)] = CharClass[static_cast<size_t>(c)] == CIdent || CharClass[static_cast<size_t>(c)] == CDigit;
    return t;
}
constexpr std::array<bool, 256> IdentifierPart = MakeIdentifierPart();

// For the identifier loop: 0 ends the identifier, 1 continues it, 3 continues
// it with an upper-case letter.
constexpr std::array<uint8_t, 256> MakeIdentifierClass() {
    std::array<uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c) t[static_cast<size_t>(c)] = IdentifierPart[static_cast<size_t>(c)] ? 1 : 0;
    for (int c = 'A'; c <= 'Z'; ++c) t[static_cast<size_t>(c)] = 3;
    return t;
}
constexpr std::array<uint8_t, 256> IdentifierClass = MakeIdentifierClass();
constexpr std::array<int8_t, 256> AsciiToValue = MakeAsciiToValue();

struct OperatorPair {
    char next;  // 0 ends a chain: the token of the single character
    int8_t token;
};

// Chains of two-character operators, each ended by the single character's token.
constexpr OperatorPair OperatorPairs[] = {
    {'=', T_ne},     {0, T_not},                     // !  0
    {'&', T_andand}, {0, T_amp},                     // &  2
    {'=', T_le},     {'<', T_shl},   {0, T_lt},      // <  4
    {'>', T_shr},    {'=', T_ge},    {0, T_gt},      // >  7
    {'|', T_barbar}, {0, T_bar},                     // | 10
};

// For an operator character: a token (> 0) or a chain start in OperatorPairs
// given as -(index + 1).
constexpr std::array<int8_t, 256> MakeOperatorToken() {
    std::array<int8_t, 256> t{};
    t['!'] = -1;
    t['&'] = -3;
    t['<'] = -5;
    t['>'] = -8;
    t['|'] = -11;
    t['('] = T_lparen;
    t[')'] = T_rparen;
    t['*'] = T_star;
    t['+'] = T_plus;
    t[','] = T_comma;
    t['-'] = T_minus;
    t['/'] = T_slash;
    t[':'] = T_colon;
    t['='] = T_assign;
    t['['] = T_lbracket;
    t[']'] = T_rbracket;
    t['^'] = T_caret;
    t['~'] = T_tilde;
    return t;
}

constexpr std::array<int8_t, 256> OperatorToken = MakeOperatorToken();

// The terminal names of the keyword tokens FirstKeyword..LastKeyword.
constexpr const char* KeywordNames[] = {
    "a",  "af",  "align", "b",  "bc", "c",  "d",   "db",  "dd", "de", "ds",     "dw", "e",  "end", "h",
    "hi", "hl",  "i",     "ix", "ixh", "ixl", "iy", "iyh", "iyl", "l", "label", "lo", "m",  "nc",  "ns",
    "nv", "nz",  "p",     "pe", "po", "r",  "s",   "sp",  "struct", "v", "xh", "xl", "yh", "yl", "z"};
static_assert(sizeof KeywordNames / sizeof KeywordNames[0] == LastKeyword - FirstKeyword + 1);

const char kEmpty[] = "";

bool IsStructWord(int t) {
    return t == T_align || t == T_db || t == T_dd || t == T_ds || t == T_dw || t == T_end || t == T_label ||
           t == T_struct;
}

constexpr const char* KeywordName(int i) { return KeywordNames[i]; }
constexpr auto kKeywordSlots = MakeNameSlots<256>(LastKeyword - FirstKeyword + 1, KeywordName);

// The token of the latest identifier as a register, condition or other
// operand keyword, or 0. No such keyword is longer than six characters.
int FindScannerKeyword(const Assembler& a) {
    const ScannerState& s = Target(a).scan;
    unsigned hash;
    if (!KeywordHash(s, a.opt.ignoreCase, 6, hash)) return 0;
    // A word with upper-case letters (under -i) is compared ignoring case;
    // any other as one number.
    const int i = s.IdentifierUpper
                      ? FindHashedName(kKeywordSlots, s.Identifier, hash, KeywordName,
                                       [](const char* x, const char* y) { return CompareFunction(true, x, y) == 0; })
                      : FindPackedName(kKeywordSlots, hash, PackedIdentifier(s));
    return i < 0 ? 0 : FirstKeyword + i;
}

int LineEnd(Assembler& a, const char* at) {
    ScannerState& s = Target(a).scan;
    s.input = at;
    s.StateMachine = 1;
    return a.st.StructBusy ? T_newline2 : T_newline;
}

// A full value stack is reported at once and the token becomes invalid,
// so that the statement fails.
int StackFull(Assembler& a) {
    Target(a).scan.overflowReported = 1;
    Error(a, kStackOverflow);
    return -1;
}

// Push a value or a text read by the scanner.
int PushValue(Assembler& a, int kind, int32_t value) { return Push(a, kind, value) == 0 ? 0 : StackFull(a); }
int PushText(Assembler& a, const char* text, size_t length) {
    return PushString(a, text, length) == 0 ? 0 : StackFull(a);
}

[[gnu::noinline]] int RadixRun(Assembler& a, const char*& p, int radix) {
    uint32_t value = 0;
    for (;;) {
        int d = AsciiToValue[static_cast<unsigned char>(*p)];
        if (d < 0 || d >= radix) break;
        value = value * static_cast<uint32_t>(radix) + static_cast<uint32_t>(d);
        ++p;
    }
    Target(a).scan.input = p;
    if (PushValue(a, KNumber, static_cast<int32_t>(value))) return -1;
    return T_number;
}

[[gnu::noinline]] int ScanNumber(Assembler& a, const char* p) {
    uint32_t value = 0;
    while (*p >= '0' && *p <= '9') value = value * 10 + static_cast<uint32_t>(*p++ - '0');
    if (*p == 'x' || *p == 'b') {
        if (value != 0) {
            Target(a).scan.input = p;
            return -1;
        }
        int radix = *p == 'x' ? 16 : 2;
        ++p;
        return RadixRun(a, p, radix);
    }
    if (*p == '#') {
        if (value < 2 || value > 36) {
            Target(a).scan.input = p;
            return -1;
        }
        ++p;
        return RadixRun(a, p, static_cast<int>(value));
    }
    Target(a).scan.input = p;
    if (PushValue(a, KNumber, static_cast<int32_t>(value))) return -1;
    return T_number;
}

[[gnu::noinline]] int ScanString(Assembler& a, const char* p) {
    ScannerState& s = Target(a).scan;
    const char quote = *p++;
    size_t n = 0;
    while (*p != quote) {
        if (*p == '\n' || *p == '\0' || n == 250) {
            while (*p != '\n' && *p != '\0') ++p;
            s.input = p;
            return -2;
        }
        s.Identifier[n++] = *p++;
    }
    s.Identifier[n] = '\0';
    s.input = p + 1;
    if (PushText(a, s.Identifier, n)) return -1;
    return T_string;
}

// Reads the identifier at `p` (at most 31 characters) into the scanner's
// identifier, with its length, hash and case; the input moves past it.
[[gnu::always_inline]] inline void ReadIdentifier(ScannerState& s, const char* p) {
    size_t n = 0;
    unsigned hash = kHashSeed, seen = 0;
    while (n < 31) {
        const unsigned char c = static_cast<unsigned char>(p[n]);
        const unsigned cls = IdentifierClass[c];
        if (cls == 0) break;
        seen |= cls;
        s.Identifier[n++] = static_cast<char>(c);
        hash = HashStep(hash, c);
    }
    s.Identifier[n] = '\0';
    s.IdentifierLength = static_cast<uint32_t>(n);
    s.IdentifierHash = hash;
    s.IdentifierUpper = (seen & 2) != 0;
    s.input = p + n;
}

// The token of an operand keyword just read: inside a structure only its
// own words are keywords (any other ends the structure with error 7), and
// outside one those words are names.
[[gnu::always_inline]] inline int KeywordToken(Assembler& a, int keyword) {
    ScannerState& s = Target(a).scan;
    if (a.st.StructBusy) {
        if (IsStructWord(keyword)) return keyword;
        Error(a, kInvalidMnemonic);
        a.st.StructBusy = 0;
        return T_newline;
    }
    if (IsStructWord(keyword)) return T_identifier;
    if (keyword == T_af && *s.input == '\'') {
        ++s.input;
        return T_afprime;
    }
    return keyword;
}

// Pushes the value of the name just read (at `start` in the line, `n`
// characters) as an operand. In pass 1 a name not yet defined is an
// undefined value, and a name whose value is not fixed is noted as read;
// in pass 2 every name is defined.
[[gnu::always_inline]] inline int PushName(Assembler& a, const char* start, size_t n) {
    ScannerState& s = Target(a).scan;
    if (a.observer) [[unlikely]] ObserveUse(a.observer, a, std::string_view(start, n));
    const SymbolRecord* record = IdentifierRecord(a, std::string_view(s.Identifier, n), s.IdentifierHash);
    const int kind = record ? static_cast<int>(record->kind) : static_cast<int>(velk::Fixed);
    const int32_t value = record ? record->value : 0;
    if (a.Pass == 0) {
        bool unknown = kind == velk::Undefined || kind == velk::Macro;
        if (PushValue(a, unknown ? KUndefined : KNumber, unknown ? 0 : value)) return -1;
        if (kind == velk::Undefined) {
            a.vs.Top().forwardName = record;
            a.reads.ReadForwardName();
        } else if (kind != velk::Fixed) {
            a.reads.ReadChangeableName();
        }
        return T_number;
    }
    if (kind == velk::Undefined) {
        a.Printf("Internal error: undefined label in 2nd pass\n");
        ExitRun(127);
    }
    if (kind == velk::Macro) {
        PushValue(a, KUndefined, 0);
        return -1;
    }
    if (PushValue(a, KNumber, value)) return -1;
    return T_number;
}

[[gnu::noinline]] int ScanIdentifier(Assembler& a, const char* p, int raw) {
    ScannerState& s = Target(a).scan;
    const char* start = p;
    ReadIdentifier(s, p);
    s.LabelColumn = start == a.src.LineBuffer;
    if (s.LabelColumn && !a.sym.slots.empty()) {
        // The statement defines this name once its operands are read: ask
        // for its slot of the symbol table now, so that the definition
        // does not wait for memory.
        __builtin_prefetch(&a.sym.slots[s.IdentifierHash & (a.sym.slots.size() - 1)]);
    }
    if (const int keyword = FindScannerKeyword(a)) return KeywordToken(a, keyword);
    if (raw || s.LabelColumn) return T_identifier;
    if (a.st.StructBusy) {
        if (PushText(a, s.Identifier, s.IdentifierLength)) return -1;
        return T_identifier;
    }
    return PushName(a, start, s.IdentifierLength);
}

int ScanOperator(Assembler& a, const char* p) {
    ScannerState& s = Target(a).scan;
    const char c = *p++;
    if (c == ';') return LineEnd(a, s.input + std::strlen(s.input));
    if (c == '*' && p - 1 == a.src.LineBuffer) return LineEnd(a, s.input + std::strlen(s.input));
    if (c == '%') {
        int last = s.lastToken;
        if (last == T_number || last == T_string || last == T_identifier || last == T_dollar || last == T_rparen) {
            s.input = p;
            return T_percent;
        }
        return RadixRun(a, p, 2);
    }
    int t = OperatorToken[static_cast<unsigned char>(c)];
    if (t < 0) {
        for (int i = -t - 1;; ++i) {
            if (OperatorPairs[i].next == 0) {
                t = OperatorPairs[i].token;
                break;
            }
            if (OperatorPairs[i].next == *p) {
                t = OperatorPairs[i].token;
                ++p;
                break;
            }
        }
    }
    s.input = p;
    return t;
}

// "$" or "#" at `p`: a hexadecimal number, or "$" alone (the location
// counter) where no hexadecimal digit follows it ("$" before a letter past
// "f" too).
int ScanHexPrefix(Assembler& a, const char* p) {
    const int next = AsciiToValue[static_cast<unsigned char>(p[1])];
    if (*p == '$' && (next < 0 || next >= 16)) {
        Target(a).scan.input = p + 1;
        return T_dollar;
    }
    ++p;
    return RadixRun(a, p, 16);
}

// A run of characters that begin no token: one invalid token.
int SkipIllegal(ScannerState& s, const char* p) {
    while (*p && CharClass[static_cast<unsigned char>(*p)] == CIllegal) ++p;
    s.input = p;
    return -1;
}

// Every token: the class token, the line end, the next line read, each
// kind of token at the input.
// The line at hand is used up: its end, once, then the next line
// (kLineRead: the scanner goes on at its start), or the end of the input.
constexpr int kLineRead = -1000;
[[gnu::noinline]] int NextLineToken(Assembler& a) {
    ScannerState& s = Target(a).scan;
    if (s.StateMachine == 1) {
        s.StateMachine = 0;
        return a.st.StructBusy ? T_newline2 : T_newline;
    }
    if (ReadLine(a) == 0) {
        s.input = a.src.LineBuffer;
        return kLineRead;
    }
    // The input has ended: nothing of the line buffer is read again (a
    // read that met the end mark may have left bytes behind the line it
    // terminated there).
    s.input = kEmpty;
    if (s.StateMachine == -1) return T_end_of_input;
    s.StateMachine = -1;
    return a.st.StructBusy ? T_newline2 : T_newline;
}

// The rarer tokens at `p` (of class `cls`): hexadecimal and octal numbers,
// "$" alone, strings, and characters that begin no token.
[[gnu::noinline]] int ScanRare(Assembler& a, const char* p, int cls) {
    ScannerState& s = Target(a).scan;
    s.input = p;
    s.token = p;
    switch (cls) {
    case CHexPrefix:
        return ScanHexPrefix(a, p);
    case COctal:
        ++p;
        return RadixRun(a, p, 8);
    case CQuote:
        return ScanString(a, p);
    default:
        return SkipIllegal(s, p);
    }
}

// Every token: the class token, names, numbers, operators and the line end
// (most tokens) first, then the line used up and the next line read, and
// the rarer kinds of token at the input.
[[gnu::always_inline]] inline int ScanToken(Assembler& a, int raw) {
    ScannerState& s = Target(a).scan;
    if (s.Feed != 0) [[unlikely]]
        return TakeFeed(a);
    for (;;) {
        const char* p = s.input;
        while (*p == ' ' || *p == '\t') ++p;
        const int cls = CharClass[static_cast<unsigned char>(*p)];
        if (cls == CIdent || cls == CDigit || cls == COperator || *p == '\n') {
            s.input = p;
            s.token = p;
            if (cls == CIdent) return ScanIdentifier(a, p, raw);
            if (cls == CDigit) return ScanNumber(a, p);
            if (cls == COperator) return ScanOperator(a, p);
            return LineEnd(a, p + 1);
        }
        if (*p != '\0') return ScanRare(a, p, cls);
        if (p != s.input) s.input = s.token = p;
        const int end = NextLineToken(a);
        if (end != kLineRead) return end;
    }
}

}  // namespace

int Scanner(Assembler& a, int raw) {
    const int t = ScanToken(a, raw);
    Target(a).scan.lastToken = t;
    if (t == T_string) a.reads.ReadString(a.chars.charMapIdentity);
    return t;
}

Word ReadWord(Assembler& a) {
    switch (Scanner(a, 1)) {
    case T_identifier: return Word::Name;
    case T_comma: return Word::Comma;
    case T_newline:
    case T_newline2: return Word::LineEnd;
    default: return Word::Other;
    }
}

const char* WordText(const Assembler& a) { return Target(a).scan.Identifier; }
const char* ScanPosition(const Assembler& a) { return Target(a).scan.input; }
void ScanFrom(Assembler& a, const char* position) { Target(a).scan.input = position; }

void TakeLineLabel(Assembler& a) {
    const char* p = a.src.LineBuffer;
    size_t n = 0;
    while (n < 31 && IdentifierPart[static_cast<unsigned char>(p[n])]) ++n;
    a.st.Label.assign(p, n);
}

bool ReadNextLine(Assembler& a) {
    // At the end of the input nothing of the line buffer is read again (a
    // read that met the end mark may have left bytes behind the line it
    // terminated there); the next token reads on and reports the end.
    const bool read = ReadLine(a) == 0;
    Target(a).scan.input = read ? a.src.LineBuffer : kEmpty;
    return read;
}

void LeaveAtLineEnd(Assembler& a) {
    ScannerState& s = Target(a).scan;
    s.Feed = 0;
    s.input = a.src.LineBuffer + std::strlen(a.src.LineBuffer);
    s.StateMachine = 1;
    s.lastToken = T_newline;
}

unsigned FoldedIdentifierHash(const ScannerState& s) { return HashFolded(s.Identifier, s.IdentifierLength); }

void DiscardLine(Assembler& a) {
    Target(a).scan.input = kEmpty;
    Target(a).scan.StateMachine = 0;
}

}  // namespace velk::i80

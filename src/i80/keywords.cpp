/*
 * Holds the table that maps each mnemonic and directive to its handler, and finds the row for a
 * word. A row gives the handler and the value it is called with, so one handler serves many names:
 * "and", "or" and "xor" all run Add, with 0x20, 0x30 and 0x28. Both public lookups, one for a
 * given string and one for the scanner's current identifier, hash the word and meet in FindRow.
 * That refuses a word by its length and first letter before it tries the hash slots. The slots and
 * the letter masks are computed from the table at compile time, so they follow when rows are
 * edited. The nameless last row is never found by name and is handed out by AssignmentRow.
 */
#include "i80/keywords.h"

#include <array>
#include <cstring>

#include "core/assembler.h"
#include "core/conditions.h"
#include "core/directives.h"
#include "core/macros.h"
#include "core/memory_image.h"
#include "i80/cpu.h"
#include "i80/encoders.h"
#include "i80/name_hash.h"
#include "i80/scanner.h"
#include "i80/statements.h"
#include "i80/target_state.h"
#include "i80/tokens.h"

namespace velk::i80 {

namespace {

// Unsigned byte of a class token.
constexpr uint8_t K(int token) { return static_cast<uint8_t>(token); }

}  // namespace

// Sorted by byte value of the name; the unnamed assignment row ends the table.
constexpr KeywordRow LookupTable[] = {
    {"adc", K(T_op16), 1, 0, 4, 4, Add16, 0x08, ReadsMarker},
    {"add", K(T_op16), 1, 0, 4, 4, Add16, 0x00, ReadsMarker},
    {"align", K(T_optexpr), 0, 0, 0, 0, DefSpace, 1, ReadsMarker},
    {"and", K(T_op8), 1, 0, 4, 4, Add, 0x20, 0},
    {"bit", K(T_bitinstr), 1, 0, 4, 8, Bit, 0x40, 0},
    {"bss", K(T_blank), 0, 0, 0, 0, Segment, 2, 0},
    {"call", K(T_call), 1, 0, 17, 17, Call, 0, ReadsCondition},
    {"ccf", K(T_blank), 1, 0, 4, 4, Emit, 0x3F, 0},
    {"cmap", K(T_cmap), 0, 0, 0, 0, CharMap, 0, ReadsMarker},
    {"code", K(T_blank), 0, 0, 0, 0, Segment, 0, 0},
    {"cp", K(T_op8), 1, 0, 4, 4, Add, 0x38, 0},
    {"cpd", K(T_blank), 1, 0, 16, 99, EmitZ80, 0xEDA9, 0},
    {"cpdr", K(T_blank), 1, 0, 99, 99, EmitZ80, 0xEDB9, 0},
    {"cpi", K(T_blank), 1, 0, 16, 99, EmitZ80, 0xEDA1, 0},
    {"cpir", K(T_blank), 1, 0, 99, 99, EmitZ80, 0xEDB1, 0},
    {"cpl", K(T_opta), 1, 0, 4, 4, Emit, 0x2F, 0},
    {"daa", K(T_blank), 1, 0, 4, 4, Emit, 0x27, 0},
    {"data", K(T_blank), 0, 0, 0, 0, Segment, 1, 0},
    {"db", K(T_bytelist), 1, 0, 0, 0, ByteList, 0, 0},
    {"dd", K(T_wordlist), 1, 0, 0, 0, WordList, 1, 0},
    {"dec", K(T_incdec), 1, 0, 4, 4, IncDec, 1, 0},
    {"defb", K(T_wordlist), 1, 0, 0, 0, ByteList, 0, 0},
    {"defm", K(T_text), 1, 0, 0, 0, ByteList, 0, 0},
    {"defs", K(T_expression), 1, 0, 0, 0, DefSpace, 0, ReadsMarker},
    {"defw", K(T_wordlist), 1, 0, 0, 0, WordList, 0, 0},
    {"di", K(T_blank), 1, 0, 4, 4, Emit, 0xF3, 0},
    {"disable", K(T_blank), 1, 0, 4, 4, Emit, 0xF3, 0},
    {"djnz", K(T_call), 1, 0, 1, 1, Jump, 2, ReadsMarker | ReadsCondition},
    {"ds", K(T_expression), 1, 0, 0, 0, DefSpace, 0, ReadsMarker},
    {"dw", K(T_wordlist), 1, 0, 0, 0, WordList, 0, 0},
    {"ei", K(T_blank), 1, 0, 4, 4, Emit, 0xFB, 0},
    {"else", K(T_blank), 0, 1, 0, 0, Else, 0, 0},
    {"enable", K(T_blank), 1, 0, 4, 4, Emit, 0xFB, 0},
    {"end", K(T_optexpr), 0, 0, 0, 0, End, 0, ReadsMarker},
    {"endif", K(T_blank), 0, 1, 0, 0, Endif, 0, 0},
    {"endm", K(T_blank), 0, 0, 0, 0, Return, 27, 0},
    {"equ", K(T_expression), 2, 0, 0, 0, Equate, 0, 0},
    {"ex", K(T_ex), 1, 0, 4, 4, Exchange, 0, ReadsMarker},
    {"exitm", K(T_blank), 0, 0, 0, 0, PopMacro, 0, 0},
    {"exx", K(T_blank), 1, 0, 4, 99, EmitZ80, 0xD9, 0},
    {"halt", K(T_blank), 1, 0, 4, 7, Emit, 0x76, 0},
    {"if", K(T_expression), 0, 1, 0, 0, PushIf, 0, 0},
    {"im", K(T_expression), 1, 0, 8, 8, SetIntMode, 0, 0},
    {"in", K(T_input), 1, 0, 11, 10, InOut, 0, ReadsMarker},
    {"in0", K(T_input), 1, 0, 15, 10, InOutZ180, 0, ReadsMarker},
    {"inc", K(T_incdec), 1, 0, 4, 4, IncDec, 0, 0},
    {"include", K(T_text), 0, 0, 0, 0, Include, 0, 0},
    {"ind", K(T_blank), 1, 0, 16, 99, EmitZ80, 0xEDAA, 0},
    {"indr", K(T_blank), 1, 0, 99, 99, EmitZ80, 0xEDBA, 0},
    {"ini", K(T_blank), 1, 0, 16, 99, EmitZ80, 0xEDA2, 0},
    {"inir", K(T_blank), 1, 0, 99, 99, EmitZ80, 0xEDB2, 0},
    {"jp", K(T_jump), 1, 0, 1, 1, Jump, 0, ReadsMarker | ReadsCondition},
    {"jr", K(T_call), 1, 0, 1, 1, Jump, 1, ReadsMarker | ReadsCondition},
    {"ld", K(T_load), 1, 0, 4, 4, Load, 0, ReadsMarker},
    {"ldd", K(T_blank), 1, 0, 16, 99, EmitZ80, 0xEDA8, 0},
    {"lddr", K(T_blank), 1, 0, 99, 99, EmitZ80, 0xEDB8, 0},
    {"ldi", K(T_blank), 1, 0, 16, 99, EmitZ80, 0xEDA0, 0},
    {"ldir", K(T_blank), 1, 0, 99, 99, EmitZ80, 0xEDB0, 0},
    {"list", K(T_blank), 0, 0, 0, 0, ListCtl, 1, 0},
    {"local", K(T_blank), 0, 0, 0, 0, Return, 27, 0},
    {"macro", 0, 2, 0, 0, 0, BuildMacro, 0, 0},
    {"memsize", K(T_expression), 0, 0, 0, 0, SetMemSize, 0, 0},
    {"mlt", K(T_mult), 1, 0, 12, 12, MultZ180, 0, 0},
    {"neg", K(T_opta), 1, 0, 8, 8, Negate, 0, 0},
    {"nolist", K(T_blank), 0, 0, 0, 0, ListCtl, 0, 0},
    {"noopt", K(T_blank), 0, 0, 0, 0, Optimize, -1, 0},
    {"nop", K(T_optexpr), 1, 0, 4, 4, Nop, 0, ReadsMarker},
    {"opt", K(T_blank), 0, 0, 0, 0, Optimize, 0, 0},
    {"or", K(T_op8), 1, 0, 4, 4, Add, 0x30, 0},
    {"org", K(T_expression), 1, 0, 0, 0, Org, 0, 0},
    {"otdm", K(T_blank), 1, 0, 16, 99, EmitZ180, 0xED8B, 0},
    {"otdmr", K(T_blank), 1, 0, 99, 99, EmitZ180, 0xED9B, 0},
    {"otdr", K(T_blank), 1, 0, 99, 99, EmitZ80, 0xEDBB, 0},
    {"otim", K(T_blank), 1, 0, 16, 99, EmitZ180, 0xED83, 0},
    {"otimr", K(T_blank), 1, 0, 99, 99, EmitZ180, 0xED93, 0},
    {"otir", K(T_blank), 1, 0, 99, 99, EmitZ80, 0xEDB3, 0},
    {"out", K(T_output), 1, 0, 11, 10, InOut, 3, ReadsMarker},
    {"out0", K(T_output), 1, 0, 15, 10, InOutZ180, 1, ReadsMarker},
    {"outd", K(T_blank), 1, 0, 16, 99, EmitZ80, 0xEDAB, 0},
    {"outi", K(T_blank), 1, 0, 16, 99, EmitZ80, 0xEDA3, 0},
    {"page", K(T_optexpr), 0, 0, 0, 0, ListCtl, 2, ReadsMarker},
    {"pop", K(T_popregs), 1, 0, 1, 1, StackOp, 0, 0},
    {"push", K(T_pushregs), 1, 0, 1, 1, StackOp, 1, 0},
    {"res", K(T_bitinstr), 1, 0, 4, 8, Bit, 0x80, 0},
    {"ret", K(T_ret), 1, 0, 10, 11, Ret, 0xC9, ReadsCondition},
    {"reti", K(T_blank), 1, 0, 14, 99, EmitZ80, 0xED4D, 0},
    {"retn", K(T_blank), 1, 0, 14, 99, EmitZ80, 0xED45, 0},
    {"rim", K(T_blank), 1, 0, 4, 5, Emit8085, 0x20, 0},
    {"rl", K(T_shift), 1, 0, 8, 8, Shift, 0x10, 0},
    {"rla", K(T_blank), 1, 0, 4, 4, Emit, 0x17, 0},
    {"rlc", K(T_shift), 1, 0, 8, 8, Shift, 0x00, 0},
    {"rlca", K(T_blank), 1, 0, 4, 4, Emit, 0x07, 0},
    {"rld", K(T_blank), 1, 0, 18, 99, EmitZ80, 0xED6F, 0},
    {"rr", K(T_shift), 1, 0, 8, 8, Shift, 0x18, 0},
    {"rra", K(T_blank), 1, 0, 4, 4, Emit, 0x1F, 0},
    {"rrc", K(T_shift), 1, 0, 8, 8, Shift, 0x08, 0},
    {"rrca", K(T_blank), 1, 0, 4, 4, Emit, 0x0F, 0},
    {"rrd", K(T_blank), 1, 0, 18, 99, EmitZ80, 0xED67, 0},
    {"rst", K(T_expression), 1, 0, 11, 11, Call, 1, ReadsCondition},
    {"sbc", K(T_op16), 1, 0, 4, 4, Add16, 0x18, ReadsMarker},
    {"scf", K(T_blank), 1, 0, 4, 4, Emit, 0x37, 0},
    {"set", K(T_set), 1, 0, 0, 0, Set, 0xC0, ReadsMarker},
    {"shl", K(T_shift), 1, 0, 8, 8, Shift, 0x20, 0},
    {"shr", K(T_shift), 1, 0, 8, 8, Shift, 0x38, 0},
    {"sim", K(T_blank), 1, 0, 4, 5, Emit8085, 0x30, 0},
    {"sl", K(T_shift), 1, 0, 8, 8, Shift, 0x20, 0},
    {"sla", K(T_shift), 1, 0, 8, 8, Shift, 0x20, 0},
    {"slp", K(T_blank), 1, 0, 8, 8, EmitZ180, 0xED76, 0},
    {"sr", K(T_shift), 1, 0, 8, 8, Shift, 0x38, 0},
    {"sra", K(T_shift), 1, 0, 8, 8, Shift, 0x28, 0},
    {"srl", K(T_shift), 1, 0, 8, 8, Shift, 0x38, 0},
    {"stc", K(T_blank), 1, 0, 4, 4, Emit, 0x37, 0},
    {"struct", K(T_struct_class), 0, 0, 0, 0, EndStruct, 0, 0},
    {"sub", K(T_op8), 1, 0, 4, 4, Add, 0x10, 0},
    {"title", K(T_text), 0, 0, 0, 0, ListCtl, 3, 0},
    {"tst", K(T_op8), 1, 0, 8, 8, Tst180, 0, 0},
    {"tsti", K(T_tsti), 1, 0, 12, 99, EmitZ80, 0xED70, 0},
    {"tstio", K(T_tstio), 1, 0, 15, 99, Tstio180, 0, 0},
    {"xor", K(T_op8), 1, 0, 4, 4, Add, 0x28, 0},
    {nullptr, K(T_expression), 2, 0, 0, 0, Equate, 1, 0},
};

// The count is also the index of the nameless last row, so that row must stay last. The extern
// declaration in the header is what gives this constant, and the table, external linkage.
const int kNamedRows = static_cast<int>(sizeof LookupTable / sizeof LookupTable[0]) - 1;

namespace {

// The last row is left out because its name is null, and the compile-time builders below read
// through every name they are given.
constexpr int kRows = static_cast<int>(sizeof LookupTable / sizeof LookupTable[0]) - 1;
constexpr const char* RowName(int i) { return LookupTable[i].name; }
// Rows are reached through these slots by hash, not by searching the table in order. The nameless
// row has no slot, so no label or word can match it.
constexpr auto kRowSlots = MakeNameSlots<1024>(kRows, RowName);

// For each name length, the first letters that keywords of that length
// have: most labels are refused by this test alone.
constexpr std::array<uint32_t, 8> MakeFirstLetters() {
    // The index is the name length, 0 to 7. A longer name in the table would index past the end,
    // which stops compilation here; the limit of 7 in the lookups below would then have to grow
    // too.
    std::array<uint32_t, 8> letters{};
    // Bit 0 stands for 'a' and bit 25 for 'z', so "ld" sets bit 11 of entry 2. Names must start
    // with a lower-case letter: an upper-case one would make the shift count negative and fail to
    // compile.
    for (int i = 0; i < kRows; ++i) letters[NameLength(RowName(i))] |= 1u << (RowName(i)[0] - 'a');
    return letters;
}
constexpr auto kFirstLetters = MakeFirstLetters();

}  // namespace

namespace {

// The row of `word` (length known, `hash` its folded hash, `packed` its
// PackedWord when it is at most 7 bytes long), or null.
const KeywordRow* FindRow(const Assembler& a, const char* word, size_t length, unsigned hash, uint64_t packed) {
    // This has to come first, as the length indexes the eight masks below and `packed` means
    // nothing for a longer word.
    if (length > 7) return nullptr;  // no keyword is longer
    // Setting this bit turns no other character into a letter: '@' becomes 0x60, just below 'a',
    // and '[' becomes 0x7B, just above 'z'. An empty word gives 0x20 and is refused as well.
    unsigned first = static_cast<unsigned char>(word[0]) | 0x20u;  // a letter folded to lower case
    // The range test guards the shift. As an example, "start" looks at bit 18 of entry 5, which is
    // clear because no five-letter keyword begins with 's', so the label is refused without
    // touching the slots. "loop" passes, since "list" shares its length and first letter, and is
    // left to the lookup below.
    if (first < 'a' || first > 'z' || !(kFirstLetters[length] >> (first - 'a') & 1)) return nullptr;
    // The same slots and folded hash serve both modes; only the comparison differs. When case
    // matters, an upper-case first letter has passed the test above, and the packed bytes decide.
    const int i = a.opt.ignoreCase
                      ? FindHashedName(kRowSlots, word, hash, RowName,
                                       [](const char* x, const char* y) { return CompareFunction(true, x, y) == 0; })
                      : FindPackedName(kRowSlots, hash, packed);
    // A negative index means no match. Otherwise the pointer is into the static table, so it stays
    // valid for the whole run and must not be freed.
    return i < 0 ? nullptr : &LookupTable[i];
}

}  // namespace

const KeywordRow* FindKeyword(Assembler& a, const char* word) {
    // Counting stops at 8, which is enough to know the word is too long, so a long label is not
    // measured to its end.
    size_t length = 0;
    while (word[length] && length <= 7) ++length;
    // For a word that is too long the packed form is replaced by 0, which is not read, because
    // FindRow returns on the length first.
    return FindRow(a, word, length, HashFolded(word, length), length <= 7 ? PackedWord(word, length) : 0);
}

// Works on the identifier held in the scanner state, so it must be called before the scanner reads
// another one. Unlike FindKeyword, it takes the length from that state and does not measure the
// word again.
const KeywordRow* FindScannedKeyword(Assembler& a) {
    const ScannerState& s = Target(a).scan;
    unsigned hash;
    // `hash` has no value until this call succeeds, so the early return also keeps it from being
    // read unset. The 7 is the same length limit that FindRow applies.
    if (!KeywordHash(s, a.opt.ignoreCase, 7, hash)) return nullptr;
    return FindRow(a, s.Identifier, s.IdentifierLength, hash, PackedIdentifier(s));
}

// Never null. The row runs Equate like "equ" does, but with the value 1 instead of 0.
const KeywordRow* AssignmentRow() { return &LookupTable[kNamedRows]; }

}  // namespace velk::i80

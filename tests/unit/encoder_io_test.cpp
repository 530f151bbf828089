// Encodings of the port instructions, im, and every fixed-opcode
// instruction with the levels its gate admits and the cycles per level.
#include "unit/encoder_table.h"

namespace velk::test {
namespace {

const EncoderCase kPortCases[] = {
    // in a,(n) and in r,(n)
    {2, "in a,($fe)", "db fe", 11},
    {0, "in a,($fe)", "db fe", 10},
    {2, "in a,[254]", "db fe", 11},
    {2, "in a,(-128)", "db 80", 11},
    {2, "in a,(256)", "", 0, 14},
    {0, "in a,(-129)", "", 0, 14},
    {4, "in b,($10)", "ed 00 10", 11},
    {4, "in l,(1)", "ed 28 01", 11},
    {2, "in b,($10)", "", 0, 1},
    {5, "in c,(1)", "", 0, 1},
    {4, "in b,(256)", "", 0, 14},
    {2, "in b,(256)", "", 0, 14},  // the port is checked before the register
    {3, "in ixh,(1)", "", 0, 1},
    // in r,(c) and in (c)
    {2, "in a,(c)", "ed 78", 12},
    {2, "in b,(c)", "ed 40", 12},
    {4, "in l,[c]", "ed 68", 12},
    {0, "in a,(c)", "", 0, 1},
    {1, "in b,(c)", "", 0, 1},
    {3, "in ixh,(c)", "", 0, 1},
    {5, "in yl,(c)", "", 0, 1},
    {2, "in (c)", "ed 70", 12},
    {1, "in (c)", "", 0, 1},
    // out (n),r: the register decides first, then the opcode goes out, then
    // the port is checked
    {2, "out ($10),a", "d3 10", 11},
    {0, "out ($10),a", "d3 10", 10},
    {2, "out ($100),a", "d3", 11, 14},
    {4, "out ($10),b", "ed 01 10", 11},
    {4, "out (1),l", "ed 29 01", 11},
    {4, "out (256),c", "ed 09", 11, 14},
    {2, "out ($10),b", "", 0, 1},
    {2, "out (256),b", "", 0, 1},
    {3, "out (1),ixl", "", 0, 1},
    // out (c),r
    {2, "out (c),a", "ed 79", 12},
    {2, "out (c),b", "ed 41", 12},
    {2, "out [c],h", "ed 61", 12},
    {1, "out (c),a", "", 0, 1},
    {3, "out (c),ixl", "", 0, 1},
    {5, "out (c),yh", "", 0, 1},
    // in0, out0: a port number only
    {4, "in0 b,($10)", "ed 00 10", 15},
    {4, "in0 a,(255)", "ed 38 ff", 15},
    {4, "in0 l,(0)", "ed 28 00", 15},
    {4, "out0 ($10),c", "ed 09 10", 15},
    {4, "out0 (0),a", "ed 39 00", 15},
    {2, "in0 b,(1)", "", 0, 1},
    {0, "out0 (1),a", "", 0, 1},
    {5, "in0 b,(1)", "", 0, 1},
    {4, "in0 b,(256)", "", 0, 14},
    {4, "out0 (-129),a", "", 0, 14},
    {4, "in0 a,(c)", "", 0, 1},
    {4, "out0 (c),a", "", 0, 1},
    {4, "in0 (c)", "", 0, 1},
    // tstio and tsti
    {4, "tstio $40", "ed 74 40", 15},
    {4, "tstio (c),$40", "ed 74 40", 15},
    {4, "tstio ($10),$40", "ed 74 40", 15},
    {4, "tstio 256", "ed 74", 15, 14},
    {2, "tstio 1", "", 0, 1},
    {2, "tsti (c)", "ed 70", 12},
    {0, "tsti (c)", "", 0, 1},
    // im
    {2, "im 0", "ed 46", 8},
    {2, "im 1", "ed 56", 8},
    {4, "im 2", "ed 5e", 8},
    {5, "im 3", "ed 4e", 8},
    {4, "im 3", "", 0, 14},
    {2, "im 4", "", 0, 14},
    {2, "im -1", "", 0, 14},
    {0, "im 1", "", 0, 1},
    {2, "im later", "ed 56", 8, 0, "", "later equ 1\n"},
};

TEST(IoEncoding, Ports) { CheckEncoderTable(kPortCases); }

enum Levels { kAll, kZ80Up, kOnly8085, kOnlyZ180 };

struct FixedOpcode {
    const char* line;
    const char* bytes;
    int cyclesZ80, cycles8080;
    Levels levels;
};

const FixedOpcode kFixedOpcodes[] = {
    {"ccf", "3f", 4, 4, kAll},          {"cpl", "2f", 4, 4, kAll},
    {"daa", "27", 4, 4, kAll},          {"di", "f3", 4, 4, kAll},
    {"disable", "f3", 4, 4, kAll},      {"ei", "fb", 4, 4, kAll},
    {"enable", "fb", 4, 4, kAll},       {"halt", "76", 4, 7, kAll},
    {"rla", "17", 4, 4, kAll},          {"rlca", "07", 4, 4, kAll},
    {"rra", "1f", 4, 4, kAll},          {"rrca", "0f", 4, 4, kAll},
    {"scf", "37", 4, 4, kAll},          {"stc", "37", 4, 4, kAll},
    {"rim", "20", 4, 5, kOnly8085},     {"sim", "30", 4, 5, kOnly8085},
    {"exx", "d9", 4, 99, kZ80Up},       {"ldi", "ed a0", 16, 99, kZ80Up},
    {"cpi", "ed a1", 16, 99, kZ80Up},   {"ini", "ed a2", 16, 99, kZ80Up},
    {"outi", "ed a3", 16, 99, kZ80Up},  {"ldd", "ed a8", 16, 99, kZ80Up},
    {"cpd", "ed a9", 16, 99, kZ80Up},   {"ind", "ed aa", 16, 99, kZ80Up},
    {"outd", "ed ab", 16, 99, kZ80Up},  {"ldir", "ed b0", 99, 99, kZ80Up},
    {"cpir", "ed b1", 99, 99, kZ80Up},  {"inir", "ed b2", 99, 99, kZ80Up},
    {"otir", "ed b3", 99, 99, kZ80Up},  {"lddr", "ed b8", 99, 99, kZ80Up},
    {"cpdr", "ed b9", 99, 99, kZ80Up},  {"indr", "ed ba", 99, 99, kZ80Up},
    {"otdr", "ed bb", 99, 99, kZ80Up},  {"reti", "ed 4d", 14, 99, kZ80Up},
    {"retn", "ed 45", 14, 99, kZ80Up},  {"rld", "ed 6f", 18, 99, kZ80Up},
    {"rrd", "ed 67", 18, 99, kZ80Up},   {"otim", "ed 83", 16, 99, kOnlyZ180},
    {"otimr", "ed 93", 99, 99, kOnlyZ180}, {"otdm", "ed 8b", 16, 99, kOnlyZ180},
    {"otdmr", "ed 9b", 99, 99, kOnlyZ180}, {"slp", "ed 76", 8, 8, kOnlyZ180},
};

bool Admits(Levels levels, int level) {
    switch (levels) {
    case kAll: return true;
    case kZ80Up: return level >= 2;
    case kOnly8085: return level == 1;
    case kOnlyZ180: return level == 4;
    }
    return false;
}

// A refused fixed opcode is error 1 with nothing emitted and no count shown.
TEST(FixedOpcodes, EveryLevel) {
    for (const FixedOpcode& op : kFixedOpcodes) {
        for (int level = 0; level <= 5; ++level) {
            EncoderCase c{level, op.line, "", 0, 1};
            if (Admits(op.levels, level)) {
                c.bytes = op.bytes;
                c.cycles = level >= 2 ? op.cyclesZ80 : op.cycles8080;
                c.error = 0;
            }
            SCOPED_TRACE(c);
            CheckEncoderCase(c);
        }
    }
}

}  // namespace
}  // namespace velk::test

// Encodings of the arithmetic, logic, increment, negation, rotate, shift,
// bit and Z180 multiply/test instructions, per level, with their cycle
// counts and error forms; the two forms of set.
#include "unit/encoder_table.h"

namespace velk::test {
namespace {

const EncoderCase kAluCases[] = {
    // 8-bit operations: the operand's load time is added at every level
    {0, "add a,b", "80", 4},
    {2, "add b", "80", 4},
    {0, "adc a,b", "88", 4},
    {0, "sub a,c", "91", 4},
    {0, "sbc a,(hl)", "9e", 7},
    {0, "and a,b", "a0", 4},
    {0, "and b", "a0", 4},
    {0, "xor l", "ad", 4},
    {0, "or (hl)", "b6", 7},
    {2, "cp a", "bf", 4},
    {2, "sub (ix+5)", "dd 96 05", 19},
    {2, "cp (ix-2)", "dd be fe", 19},
    {2, "and [iy]", "fd a6 00", 19},
    {3, "add a,ixh", "dd 84", 8},
    {3, "adc a,iyl", "fd 8d", 8},
    {3, "sbc a,xh", "dd 9c", 8},
    {5, "xor yl", "fd ad", 8},
    {3, "cp ixl", "dd bd", 8},
    {0, "and $0f", "e6 0f", 7},
    {0, "add a,5", "c6 05", 7},
    {0, "adc a,-1", "ce ff", 7},
    {2, "sub -1", "d6 ff", 7},
    {0, "sbc a,255", "de ff", 7},
    {0, "xor 1", "ee 01", 7},
    {0, "or 128", "f6 80", 7},
    {0, "cp 'a'", "fe 61", 7},
    // the opcode goes out before the value is checked
    {2, "sub 256", "d6", 7, 14},
    {2, "cp -129", "fe", 7, 14},
    {0, "adc a,1000", "ce", 7, 14},
    // a displacement is checked before anything is emitted
    {2, "add a,(ix+128)", "", 0, 14},
    {2, "or (iy-129)", "", 0, 14},
    // refused by the parser: the row's count stays
    {2, "add a,ixh", "", 4, 1},
    {0, "sub (ix+1)", "", 4, 1},
    {0, "add a,(5)", "", 4, 1},
    // 16-bit add
    {0, "add hl,bc", "09", 10},
    {2, "add hl,bc", "09", 11},
    {1, "add hl,de", "19", 10},
    {0, "add hl,hl", "29", 10},
    {2, "add hl,hl", "29", 11},
    {0, "add hl,sp", "39", 10},
    {2, "add ix,bc", "dd 09", 15},
    {2, "add ix,de", "dd 19", 15},
    {2, "add ix,ix", "dd 29", 15},
    {2, "add ix,sp", "dd 39", 15},
    {2, "add iy,bc", "fd 09", 15},
    {2, "add iy,iy", "fd 29", 15},
    {2, "add hl,ix", "", 0, 1},
    {2, "add hl,iy", "", 0, 1},
    {2, "add ix,hl", "", 0, 1},
    {2, "add iy,hl", "", 0, 1},
    {2, "add ix,iy", "", 0, 1},
    {2, "add iy,ix", "", 0, 1},
    // adc and sbc on hl, from the Z80 on
    {2, "adc hl,bc", "ed 4a", 15},
    {2, "adc hl,de", "ed 5a", 15},
    {2, "adc hl,hl", "ed 6a", 15},
    {2, "adc hl,sp", "ed 7a", 15},
    {2, "sbc hl,bc", "ed 42", 15},
    {2, "sbc hl,de", "ed 52", 15},
    {2, "sbc hl,hl", "ed 62", 15},
    {4, "sbc hl,sp", "ed 72", 15},
    {0, "adc hl,de", "", 0, 1},
    {1, "sbc hl,bc", "", 0, 1},
    {2, "adc ix,bc", "", 0, 1},
    {2, "sbc hl,iy", "", 0, 1},
    {2, "sbc iy,de", "", 0, 1},
};

const EncoderCase kIncDecNegCases[] = {
    {0, "inc a", "3c", 5},
    {2, "inc a", "3c", 4},
    {0, "dec b", "05", 5},
    {2, "dec l", "2d", 4},
    {2, "inc c", "0c", 4},
    {0, "inc (hl)", "34", 10},
    {2, "inc (hl)", "34", 11},
    {0, "dec (hl)", "35", 10},
    {2, "dec [hl]", "35", 11},
    {3, "inc ixh", "dd 24", 8},
    {3, "inc ixl", "dd 2c", 8},
    {3, "dec iyh", "fd 25", 8},
    {5, "dec yl", "fd 2d", 8},
    {2, "inc (ix+1)", "dd 34 01", 23},
    {2, "dec (iy-1)", "fd 35 ff", 23},
    {2, "inc (ix)", "dd 34 00", 23},
    {2, "inc (ix+128)", "", 0, 14},
    {0, "inc bc", "03", 5},
    {2, "inc bc", "03", 6},
    {0, "inc de", "13", 5},
    {0, "inc hl", "23", 5},
    {2, "inc sp", "33", 6},
    {0, "dec bc", "0b", 5},
    {2, "dec de", "1b", 6},
    {2, "dec hl", "2b", 6},
    {1, "dec sp", "3b", 5},
    {2, "inc ix", "dd 23", 10},
    {2, "dec ix", "dd 2b", 10},
    {2, "inc iy", "fd 23", 10},
    {2, "dec iy", "fd 2b", 10},
    {2, "inc ixh", "", 4, 1},
    {0, "inc ix", "", 4, 1},
    // neg: complement and increment below the Z80
    {0, "neg", "2f 3c", 9},
    {1, "neg a", "2f 3c", 9},
    {2, "neg", "ed 44", 8},
    {4, "neg a", "ed 44", 8},
    {0, "cpl", "2f", 4},
    {2, "cpl a", "2f", 4},
};

const EncoderCase kShiftBitCases[] = {
    {2, "rlc b", "cb 00", 8},
    {2, "rrc c", "cb 09", 8},
    {2, "rl c", "cb 11", 8},
    {2, "rr d", "cb 1a", 8},
    {2, "sla e", "cb 23", 8},
    {2, "sra h", "cb 2c", 8},
    {2, "srl a", "cb 3f", 8},
    // sl and shl are sla; sr and shr are srl
    {2, "sl l", "cb 25", 8},
    {2, "shl b", "cb 20", 8},
    {2, "sr a", "cb 3f", 8},
    {2, "shr (hl)", "cb 3e", 15},
    {2, "rlc (hl)", "cb 06", 15},
    {2, "sla (iy+5)", "fd cb 05 26", 23},
    {2, "rr (ix)", "dd cb 00 1e", 23},
    {2, "srl (ix-1)", "dd cb ff 3e", 23},
    {4, "sra [iy+127]", "fd cb 7f 2e", 23},
    {0, "rlc b", "", 0, 1},
    {1, "sla a", "", 0, 1},
    {2, "rl (ix+128)", "", 0, 14},
    {3, "rl ixh", "", 8, 1},
    // bit, res, set
    {2, "bit 0,a", "cb 47", 8},
    {2, "bit 5,d", "cb 6a", 8},
    {2, "bit 7,(hl)", "cb 7e", 12},
    {2, "bit 3,(ix+2)", "dd cb 02 5e", 20},
    {2, "res 0,b", "cb 80", 8},
    {2, "res 7,(hl)", "cb be", 15},
    {2, "res 1,(iy-3)", "fd cb fd 8e", 23},
    {2, "set 0,(ix+1)", "dd cb 01 c6", 23},
    {2, "set 7,a", "cb ff", 8},
    {2, "set 4,(hl)", "cb e6", 15},
    {4, "set 2,(iy)", "fd cb 00 d6", 23},
    {2, "bit later,a", "cb 5f", 8, 0, "", "later equ 3\n"},
    {2, "res 8,a", "", 0, 14},
    {2, "bit -1,b", "", 0, 14},
    {2, "set 0,(ix+128)", "", 0, 14},
    {0, "bit 0,a", "", 0, 1},
    {1, "set 1,a", "", 0, 1},
    {0, "res 0,(hl)", "", 0, 1},
    // set as an instruction is refused in the bss segment; the directive
    // form needs a label
    {2, "set 1,a", "", 0, 22, "    bss\n"},
    {2, "set 5", "", 0, 8},
};

const EncoderCase kZ180Cases[] = {
    {4, "mlt bc", "ed 4c", 12},
    {4, "mlt de", "ed 5c", 12},
    {4, "mlt hl", "ed 6c", 12},
    {4, "mlt sp", "ed 7c", 12},
    {2, "mlt hl", "", 0, 1},
    {5, "mlt bc", "", 0, 1},
    {4, "mlt ix", "", 0, 1},
    {4, "tst b", "ed 04", 8},
    {4, "tst a", "ed 3c", 8},
    {4, "tst a,c", "ed 0c", 8},
    {4, "tst l", "ed 2c", 8},
    {4, "tst (hl)", "ed 34", 11},
    {4, "tst $80", "ed 64 80", 11},
    {4, "tst -1", "ed 64 ff", 11},
    {4, "tst 256", "ed 64", 11, 14},
    {4, "tst (ix+1)", "", 0, 1},
    {2, "tst b", "", 0, 1},
    {3, "tst (hl)", "", 0, 1},
};

TEST(ArithEncoding, Alu) { CheckEncoderTable(kAluCases); }
TEST(ArithEncoding, IncDecNeg) { CheckEncoderTable(kIncDecNegCases); }
TEST(ArithEncoding, ShiftBit) { CheckEncoderTable(kShiftBitCases); }
TEST(ArithEncoding, Z180) { CheckEncoderTable(kZ180Cases); }

TEST(SetDirective, DefinesAndRedefinesAVariable) {
    RunResult r = Assemble("flag set 5\n    ld a,flag\nflag set flag+1\n    ld b,flag\n", {"-x2"});
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(Hex(r.File("t.bin")), "3e 05 06 06");
    // equ makes a fixed name: set cannot change it
    r = Assemble("flag equ 5\nflag set 6\n", {"-x2"});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(Reports(r.out, 17)) << r.out;
}

}  // namespace
}  // namespace velk::test

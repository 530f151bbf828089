// Encodings of ld, ex, push and pop at the levels where they differ, with
// their cycle counts and error forms; the "Probably unintended NOP" warning.
#include "unit/encoder_table.h"

namespace velk::test {
namespace {

// Displacements are one signed byte, so -128 to 127 pass: with later equ 128, (iy-later) gives 80
// and (ix+later) gives error 14. Words are stored low byte first, $1234 as 34 12. A pair copy is
// two byte copies and costs both: ld bc,ix is dd 44 and dd 4d, 8 + 8 = 16 cycles. In rows with
// error 1 the count tells two refusals apart: 4 is a statement that failed to parse, 0 one that
// was refused after parsing, such as ld hl,sp. Copying a pair to itself emits nothing and lists no
// cycles.
const EncoderCase kLoadCases[] = {
    // ld a,src8: registers count one more cycle on the 8080
    {0, "ld a,b", "78", 5},
    {2, "ld a,b", "78", 4},
    {2, "ld a,a", "7f", 4},
    {0, "ld a,(hl)", "7e", 7},
    {2, "ld a,[hl]", "7e", 7},
    {2, "ld a,(ix+3)", "dd 7e 03", 19},
    {2, "ld a,(iy-1)", "fd 7e ff", 19},
    {2, "ld a,(ix)", "dd 7e 00", 19},
    {2, "ld a,[iy+0]", "fd 7e 00", 19},
    {3, "ld a,ixh", "dd 7c", 8},
    {3, "ld a,iyl", "fd 7d", 8},
    {5, "ld a,xl", "dd 7d", 8},
    {3, "ld a,yh", "fd 7c", 8},
    {0, "ld a,5", "3e 05", 7},
    {2, "ld a,-128", "3e 80", 7},
    {2, "ld a,255", "3e ff", 7},
    {2, "ld a,'x'", "3e 78", 7},
    {2, "ld a,(1)+2", "3e 03", 7},
    // ld a,n emits 3e before it checks n
    {2, "ld a,300", "3e", 7, 14},
    {2, "ld a,-129", "3e", 7, 14},
    // ld a,(bc) / (de) / i / r and back
    {0, "ld a,(bc)", "0a", 7},
    {0, "ld a,[de]", "1a", 7},
    {2, "ld a,i", "ed 57", 9},
    {2, "ld a,r", "ed 5f", 9},
    {0, "ld (bc),a", "02", 7},
    {0, "ld (de),a", "12", 7},
    {2, "ld i,a", "ed 47", 9},
    {2, "ld r,a", "ed 4f", 9},
    // absolute memory
    {0, "ld a,($1234)", "3a 34 12", 13},
    {2, "ld a,[$1234]", "3a 34 12", 13},
    {0, "ld ($1234),a", "32 34 12", 13},
    {0, "ld a,(65536)", "", 0, 14},
    {0, "ld (-32769),a", "", 0, 14},
    // ld r,src8 for b c d e h l
    {0, "ld b,c", "41", 5},
    {2, "ld e,l", "5d", 4},
    {2, "ld h,a", "67", 4},
    {1, "ld l,h", "6c", 5},
    {2, "ld c,(hl)", "4e", 7},
    {2, "ld l,(iy+127)", "fd 6e 7f", 19},
    {2, "ld d,(ix-128)", "dd 56 80", 19},
    {3, "ld c,ixl", "dd 4d", 8},
    {3, "ld e,iyh", "fd 5c", 8},
    {0, "ld h,$12", "26 12", 7},
    {2, "ld c,-1", "0e ff", 7},
    // ld r,n and the indexed forms check before emitting
    {2, "ld b,300", "", 0, 14},
    {2, "ld b,(ix+128)", "", 0, 14},
    {2, "ld a,(ix+128)", "", 0, 14},
    {2, "ld (ix-129),a", "", 0, 14},
    // index-byte registers (levels 3 and 5)
    {3, "ld ixh,b", "dd 60", 8},
    {3, "ld iyl,a", "fd 6f", 8},
    {3, "ld ixl,e", "dd 6b", 8},
    {5, "ld yh,c", "fd 61", 8},
    {3, "ld ixh,$20", "dd 26 20", 13},
    {3, "ld iyl,1", "fd 2e 01", 13},
    {3, "ld ixh,256", "", 0, 14},
    {3, "ld ixh,ixl", "dd 65", 8},
    {3, "ld ixl,ixh", "dd 6c", 8},
    {3, "ld iyh,iyh", "fd 64", 8},
    {3, "ld iyl,iyh", "fd 6c", 8},
    // memory destinations
    {0, "ld (hl),b", "70", 7},
    {0, "ld (hl),a", "77", 7},
    {0, "ld [hl],h", "74", 7},
    {0, "ld (hl),5", "36 05", 10},
    {2, "ld (ix+2),c", "dd 71 02", 19},
    {2, "ld (iy-2),l", "fd 75 fe", 19},
    {2, "ld (ix),h", "dd 74 00", 19},
    {2, "ld (iy-1),5", "fd 36 ff 05", 19},
    {2, "ld (ix),a", "dd 77 00", 19},
    {0, "ld (hl),256", "", 0, 14},
    {2, "ld (ix+1),256", "", 0, 14},
    {2, "ld (ix+128),1", "", 0, 14},
    // a displacement undefined in pass 1 passes there and is checked in pass 2
    {2, "ld a,(iy-later)", "fd 7e 80", 19, 0, "", "later equ 128\n"},
    {2, "ld (ix+later),b", "", 0, 14, "", "later equ 128\n"},
    // ld rr,nn
    {0, "ld bc,$1234", "01 34 12", 10},
    {0, "ld de,0", "11 00 00", 10},
    {0, "ld hl,-1", "21 ff ff", 10},
    {0, "ld sp,65535", "31 ff ff", 10},
    {2, "ld ix,$1234", "dd 21 34 12", 14},
    {2, "ld iy,-32768", "fd 21 00 80", 14},
    {0, "ld hl,65536", "", 0, 14},
    {0, "ld hl,-32769", "", 0, 14},
    {0, "ld hl,later", "21 03 00", 10, 0, "", "later:\n"},
    // register-pair copies
    {0, "ld hl,bc", "60 69", 10},
    {2, "ld hl,bc", "60 69", 8},
    {2, "ld hl,de", "62 6b", 8},
    {0, "ld bc,de", "42 4b", 10},
    {2, "ld bc,hl", "44 4d", 8},
    {2, "ld de,bc", "50 59", 8},
    {1, "ld de,hl", "54 5d", 10},
    {2, "ld bc,ix", "dd 44 dd 4d", 16},
    {2, "ld bc,iy", "fd 44 fd 4d", 16},
    {2, "ld de,ix", "dd 54 dd 5d", 16},
    {4, "ld de,iy", "fd 54 fd 5d", 16},
    {2, "ld ix,bc", "dd 60 dd 69", 16},
    {2, "ld iy,bc", "fd 60 fd 69", 16},
    {2, "ld ix,de", "dd 62 dd 6b", 16},
    {2, "ld iy,de", "fd 62 fd 6b", 16},
    {0, "ld sp,hl", "f9", 5},
    {2, "ld sp,hl", "f9", 6},
    {2, "ld sp,ix", "dd f9", 10},
    {2, "ld sp,iy", "fd f9", 10},
    {0, "ld hl,hl", "", 0},
    {2, "ld ix,ix", "", 0},
    {2, "ld hl,sp", "", 0, 1},
    {2, "ld hl,ix", "", 0, 1},
    {2, "ld ix,iy", "", 0, 1},
    {2, "ld bc,sp", "", 0, 1},
    {2, "ld sp,bc", "", 0, 1},
    {2, "ld ix,hl", "", 0, 1},
    // ld rr,(nn) and ld (nn),rr: only hl below the Z80
    {0, "ld hl,($1234)", "2a 34 12", 16},
    {2, "ld bc,($1234)", "ed 4b 34 12", 20},
    {2, "ld de,[$1234]", "ed 5b 34 12", 20},
    {2, "ld sp,($1234)", "ed 7b 34 12", 20},
    {2, "ld ix,($1234)", "dd 2a 34 12", 20},
    {2, "ld iy,($1234)", "fd 2a 34 12", 20},
    {0, "ld de,($1234)", "", 0, 1},
    {1, "ld bc,($1234)", "", 0, 1},
    {0, "ld hl,(65536)", "", 0, 14},
    {0, "ld ($1234),hl", "22 34 12", 16},
    {2, "ld ($1234),bc", "ed 43 34 12", 20},
    {2, "ld ($1234),de", "ed 53 34 12", 20},
    {2, "ld ($1234),sp", "ed 73 34 12", 20},
    {2, "ld ($1234),ix", "dd 22 34 12", 20},
    {2, "ld ($1234),iy", "fd 22 34 12", 20},
    {0, "ld ($1234),sp", "", 0, 1},
    {2, "ld (65536),bc", "", 0, 14},
    {2, "ld (-32769),hl", "", 0, 14},
    // registers and forms the level lacks: the parser refuses them, and a
    // statement that fails to parse keeps the keyword row's count
    {0, "ld a,i", "", 4, 1},
    {1, "ld r,a", "", 4, 1},
    {2, "ld a,ixh", "", 4, 1},
    {4, "ld a,ixh", "", 4, 1},
    {2, "ld ixh,b", "", 4, 1},
    {0, "ld a,(ix+1)", "", 4, 1},
    {1, "ld (iy),a", "", 4, 1},
    {1, "ld ix,0", "", 4, 1},
    {0, "ld bc,ix", "", 4, 1},
    // combinations the grammar refuses
    {3, "ld h,ixh", "", 4, 1},
    {3, "ld ixh,iyl", "", 4, 1},
    {3, "ld ixh,(hl)", "", 4, 1},
    {2, "ld (hl),(hl)", "", 4, 1},
};

// A pop list is emitted from its last operand to its first, a push list in written order, so the
// same list after push and pop restores the registers: pop bc,de,af gives f1 d1 c1. The count is
// the sum over the operands, as 15 + 11 = 26 for push ix,bc and 4 * 11 = 44 for four plain pairs.
// The exchange of hl with the stack top takes 18 cycles at levels 0 and 1 but 19 at level 2, with
// the same byte e3.
const EncoderCase kExchangeStackCases[] = {
    {0, "ex de,hl", "eb", 4},
    {2, "ex hl,de", "eb", 4},
    {2, "ex af,af'", "08", 4},
    {0, "ex af,af'", "", 0, 1},
    {1, "ex af,af'", "", 0, 1},
    {2, "ex af,af", "", 4, 1},
    {0, "ex (sp),hl", "e3", 18},
    {1, "ex hl,(sp)", "e3", 18},
    {2, "ex (sp),hl", "e3", 19},
    {2, "ex hl,[sp]", "e3", 19},
    {2, "ex (sp),ix", "dd e3", 23},
    {2, "ex iy,[sp]", "fd e3", 23},
    {0, "ex (sp),ix", "", 4, 1},
    {0, "push bc", "c5", 11},
    {0, "push af", "f5", 11},
    {2, "push de", "d5", 11},
    {0, "pop hl", "e1", 10},
    {0, "pop af", "f1", 10},
    {2, "push ix", "dd e5", 15},
    {2, "pop iy", "fd e1", 14},
    {0, "pop bc,de,af", "f1 d1 c1", 30},
    {2, "push ix,bc", "dd e5 c5", 26},
    {0, "push bc,de,hl,af", "c5 d5 e5 f5", 44},
    {2, "pop ix,iy", "fd e1 dd e1", 28},
    {0, "push ix", "", 1, 1},  // the row's placeholder count
    {0, "push sp", "", 1, 1},
};

// The ASSERT in CheckEncoderCase leaves only that function, so a row whose listing line is not
// found fails alone and the rows after it still run.
TEST(LoadEncoding, Load) { CheckEncoderTable(kLoadCases); }
// No row here has lines before or after it, so each one that succeeds is checked twice: its bytes
// in the listing and the whole of t.bin.
TEST(LoadEncoding, ExchangeStack) { CheckEncoderTable(kExchangeStackCases); }

// Overlapping matches count too, because each search resumes one character after the last hit:
// "aa" is found twice in "aaa". An empty `what` would match at each position, including the end.
size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    // The search must resume at p + 1; from p it would find the same match again and never end.
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

// The count must be exactly 1, not just above zero: a warning given in both passes would show up
// as 2.
TEST(WarnNop, IssuedInPassTwoOnlyForLoadsThatDoNothing) {
    const char* kWarning = "Probably unintended NOP";
    // Two kinds of idle load are covered: 8-bit copies, which still emit an opcode (ld a,a is 7f),
    // and pair copies, which emit no byte at all.
    for (const char* line : {"    ld b,b\n", "    ld a,a\n", "    ld hl,hl\n", "    ld ix,ix\n"}) {
        // The options leave out -q, which would silence the warning. CheckEncoderCase passes it,
        // so the load table cannot notice a missing warning.
        const RunResult r = Assemble(line, {"-x2"});
        // A warning is not an error, so the exit code stays 0.
        EXPECT_EQ(r.exitCode, 0) << line;
        EXPECT_EQ(Count(r.out, kWarning), 1u) << line << r.out;
    }
    // The index halves need their own run because they exist at level 3 but not at level 2, where
    // the statement would be refused.
    EXPECT_EQ(Count(Assemble("    ld iyl,iyl\n", {"-x3"}).out, kWarning), 1u);
    // Source and destination differ in both loads, so neither may warn, including the pair copy
    // that is made of two byte loads.
    EXPECT_EQ(Count(Assemble("    ld a,b\n    ld hl,de\n", {"-x2"}).out, kWarning), 0u);
}

// One 8-bit and one pair load are used, so that both places of warning, with and without emitted
// code, are silenced.
TEST(WarnNop, SilencedByEitherQuietOption) {
    for (const char* option : {"-q", "+q"}) {
        const RunResult r = Assemble("    ld b,b\n    ld de,de\n", {option});
        // Without this check the next one would also pass for a run that failed before it could
        // warn.
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out.find("Probably unintended NOP"), std::string::npos) << option;
    }
}

}  // namespace
}  // namespace velk::test

// Encodings of jp, jr, djnz, call, rst and ret: the fixed forms with -n or
// noopt, the short and long forms the optimisation chooses in pass 1 and
// repeats in pass 2, the target checks, and the internal errors of a pass 2
// that finds another opcode than pass 1 stored.
#include "unit/encoder_table.h"

namespace velk::test {
namespace {

// A label 10 bytes before the jump, one 200 bytes before it, one just before.
const char* const kBack10 = "back:\n    nop 10\n";
const char* const kBack200 = "back:\n    nop 200\n";
const char* const kBack1 = "back:\n    nop\n";

const EncoderCase kJumpCases[] = {
    // jp through a register
    {0, "jp (hl)", "e9", 5},
    {2, "jp (hl)", "e9", 4},
    {2, "jp [hl]", "e9", 4},
    {2, "jp (ix)", "dd e9", 8},
    {2, "jp (iy)", "fd e9", 8},
    {0, "jp (ix)", "", 1, 1},
    {2, "jp (bc)", "", 1, 1},
    {2, "jp (1234)", "", 1, 1},
    // jp: long, or short when the target is known and near
    {2, "jp 1000", "c3 e8 03", 10},
    {0, "jp $1234", "c3 34 12", 10},
    {1, "jp $1234", "c3 34 12", 11},
    {2, "jp nz,1000", "c2 e8 03", 10},
    {2, "jp z,1000", "ca e8 03", 10},
    {2, "jp nc,1000", "d2 e8 03", 10},
    {2, "jp c,1000", "da e8 03", 10},
    {2, "jp po,1000", "e2 e8 03", 10},
    {2, "jp nv,1000", "e2 e8 03", 10},
    {2, "jp pe,1000", "ea e8 03", 10},
    {2, "jp v,1000", "ea e8 03", 10},
    {2, "jp p,1000", "f2 e8 03", 10},
    {2, "jp ns,1000", "f2 e8 03", 10},
    {2, "jp m,1000", "fa e8 03", 10},
    {2, "jp s,1000", "fa e8 03", 10},
    {2, "jp back", "18 f4", 12, 0, kBack10},
    {2, "jp nz,back", "20 f4", 12, 0, kBack10},
    {2, "jp c,back", "38 f4", 12, 0, kBack10},
    {2, "jp po,back", "e2 00 00", 10, 0, kBack10},
    {2, "jp 5", "18 03", 12},
    {0, "jp back", "c3 00 00", 10, 0, kBack10},
    {2, "jp back", "c3 00 00", 10, 0, kBack200},
    {2, "jp back", "c3 00 00", 10, 0, kBack10, "", "-n"},
    {2, "jp back", "c3 00 00", 10, 0, "back:\n    nop 10\n    noopt\n"},
    {2, "jp back", "18 f4", 12, 0, "    noopt\n    opt\nback:\n    nop 10\n"},
    // a forward jp stays long although its target turns out near
    {2, "jp fwd", "c3 03 00", 10, 0, "", "fwd:\n"},
    // jr: short, or long when the target is far or the condition has no
    // relative form
    {2, "jr back", "18 f4", 12, 0, kBack10},
    {2, "jr fwd", "18 00", 12, 0, "", "fwd:\n"},
    {2, "jr nz,fwd", "20 00", 12, 0, "", "fwd:\n"},
    {2, "jr z,fwd", "28 00", 12, 0, "", "fwd:\n"},
    {2, "jr nc,fwd", "30 00", 12, 0, "", "fwd:\n"},
    {2, "jr c,fwd", "38 00", 12, 0, "", "fwd:\n"},
    {2, "jr back", "c3 00 00", 10, 0, kBack200},
    {2, "jr pe,back", "ea 00 00", 10, 0, kBack1},
    {0, "jr nz,back", "c2 00 00", 10, 0, kBack1},
    {1, "jr back", "c3 00 00", 11, 0, kBack1},
    {2, "jr back", "18 fd", 12, 0, kBack1, "", "-n"},
    {4, "jr fwd", "18 7f", 12, 0, "", "    nop 127\nfwd:\n"},
    // out of reach: FE in place of the displacement, error 16
    {2, "jr fwd", "18 fe", 12, 16, "", "    nop 128\nfwd:\n"},
    {2, "jr back", "18 fe", 12, 16, kBack200, "", "-n"},
    {2, "jr pe,back", "", 0, 1, kBack1, "", "-n"},
    {0, "jr nz,back", "", 0, 1, kBack1, "", "-n"},
    // djnz: the loop form, or dec b / jp nz when far or on the 8080
    {2, "djnz back", "10 fd", 13, 0, kBack1},
    {2, "djnz nz,back", "10 fd", 13, 0, kBack1},
    {2, "djnz back", "05 c2 00 00", 14, 0, kBack200},
    {2, "djnz fwd", "05 c2 ca 00", 14, 0, "fwd equ 202\n"},
    {2, "djnz fwd", "10 fe", 13, 16, "", "    nop 200\nfwd:\n"},
    {0, "djnz back", "05 c2 00 00", 14, 0, kBack1},
    {1, "djnz back", "05 c2 00 00", 14, 0, kBack1},
    {2, "djnz back", "10 fd", 13, 0, kBack1, "", "-n"},
    {0, "djnz back", "", 0, 1, kBack1, "", "-n"},
    // target checks
    {2, "jp -32768", "", 0, 14},
    {2, "jp 65536", "", 0, 14},
    {2, "jp -1", "c3 ff ff", 10, 0, "", "", "-n"},
    {2, "jp 300", "", 0, 14, "    memsize 256\n"},
    {2, "jr -1", "", 0, 14, "    memsize 256\n"},
    {2, "jp 255", "c3 ff 00", 10, 0, "    memsize 256\n", "", "-n"},
    {2, "jp 256", "", 0, 14, "    memsize 256\n"},
    // the near target does not shorten a jp at the 8085 level
    {1, "jp nz,back", "c2 00 00", 11, 0, kBack10},
};

const EncoderCase kCallRetCases[] = {
    {0, "call $1234", "cd 34 12", 17},
    {2, "call $39", "cd 39 00", 17},
    {2, "call -1", "cd ff ff", 17},
    // a call to a restart address becomes rst
    {0, "call $38", "ff", 11},
    {2, "call 0", "c7", 11},
    {2, "call 8", "cf", 11},
    {2, "call $38", "cd 38 00", 17, 0, "", "", "-n"},
    {2, "call $38", "cd 38 00", 17, 0, "    noopt\n"},
    {2, "call fwd", "cd 03 00", 17, 0, "", "fwd:\n"},
    {2, "call fwd", "cd 08 00", 17, 0, "", "fwd equ 8\n"},
    {2, "call z,$100", "cc 00 01", 17},
    {0, "call nz,0", "c4 00 00", 17},
    {2, "call nc,8", "d4 08 00", 17},
    {2, "call m,$1234", "fc 34 12", 17},
    {2, "call 65536", "", 0, 14},
    {2, "call -32768", "", 0, 14},
    {2, "call 256", "", 0, 14, "    memsize 256\n"},
    // rst
    {0, "rst 8", "cf", 11},
    {2, "rst 0", "c7", 11},
    {2, "rst $38", "ff", 11},
    {2, "rst fwd", "ef", 11, 0, "", "fwd equ $28\n"},
    {2, "rst 1", "", 0, 14},
    {2, "rst 64", "", 0, 14},
    {2, "rst -8", "", 0, 14},
    {2, "rst $18", "df", 11, 0, "    memsize 5\n"},
    {2, "rst $38", "", 0, 14, "    memsize 5\n"},
    // ret
    {0, "ret", "c9", 10},
    {2, "ret", "c9", 10},
    {0, "ret nc", "d0", 11},
    {2, "ret nc", "d0", 10},
    {2, "ret nz", "c0", 10},
    {2, "ret z", "c8", 10},
    {2, "ret c", "d8", 10},
    {2, "ret po", "e0", 10},
    {2, "ret nv", "e0", 10},
    {2, "ret pe", "e8", 10},
    {2, "ret v", "e8", 10},
    {2, "ret p", "f0", 10},
    {2, "ret ns", "f0", 10},
    {1, "ret m", "f8", 11},
    {2, "ret s", "f8", 10},
};

TEST(JumpEncoding, Jump) { CheckEncoderTable(kJumpCases); }
TEST(JumpEncoding, CallRet) { CheckEncoderTable(kCallRetCases); }

// Both passes lay out optimised code alike, also with many jumps whose
// choices depend on each other.
TEST(JumpOptimisation, PassTwoRepeatsTheChoicesOfPassOne) {
    const char* source =
        "start:\n"
        "    jp start\n"      // 18 fe
        "    jp nz,fwd\n"     // forward: c2 ...
        "    jr fwd\n"        // forward: 18 ..
        "    djnz start\n"    // 10 ..
        "    call 16\n"       // d7
        "fwd:\n"
        "    jp c,start\n"    // 38 ..
        "    ret\n";
    const RunResult r = Assemble(source, {"-x2", "-z"});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(Hex(r.File("t.bin")), "18 fe c2 0a 00 18 03 10 f7 d7 38 f4 c9");
}

// velk-dos computes the displacement on 16 bits, so a jump across the top
// of memory reaches the bottom; velk computes it on 32 bits.
TEST(JumpDisplacement, WrapsAt16BitsOnlyForVelkDos) {
    const char* source = "    org $fffe\n    jr 2\n";
    const RunResult dos = Assemble(source, {"-x2", "-n"}, kVelkDosProfile);
    EXPECT_EQ(dos.exitCode, 0) << dos.out;
    EXPECT_EQ(Hex(dos.File("t.bin")).substr(0, 5), "18 02");
    const RunResult velk = Assemble(source, {"-x2", "-n"});
    EXPECT_EQ(velk.exitCode, 3);
    EXPECT_TRUE(Reports(velk.out, 16)) << velk.out;
}

// `later` is defined only in pass 2, so the code before the jump or call
// moves and pass 2 finds a different opcode byte at its address.
TEST(JumpOptimisation, PhaseErrorIsAnInternalError) {
    RunResult r = Assemble("    if later\n    jp 1000\n    endif\n    djnz $\nlater equ 1\n", {"-x2", "-z"});
    EXPECT_EQ(r.exitCode, 127);
    EXPECT_NE(r.out.find("Internal error: jump 10 fe in line 2\n"), std::string::npos) << r.out;

    r = Assemble("    if later\n    call 1000\n    endif\n    nop\nlater equ 1\n", {"-x2", "-z"});
    EXPECT_EQ(r.exitCode, 127);
    EXPECT_NE(r.out.find("Internal error: call 00 00 in line 2\n"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace velk::test

// Runs share nothing: the same case run twice, and two cases interleaved,
// give identical outputs byte for byte.
#include <gtest/gtest.h>

#include "support/test_support.h"

using velk::test::RunInMemory;

namespace {

const char* kProgramA =
    "mac macro val\n"
    "l\\? ld a,val\n"
    " endm\n"
    " org 0x100\n"
    "start:\n mac 1\n"
    " mac 2\n"
    " jp start\n"
    " db 'x',2\n"
    " if __Z80__\n"
    " djnz start\n"
    " endif\n"
    " end start\n";

const char* kProgramB =
    " cmap 'a', \"XY\"\n"
    " db 'ab'\n"
    "cnt set 3\n"
    "cnt set cnt+1\n"
    " dw cnt\n"
    " nop 3\n";

velk::test::RunResult RunA() {
    return RunInMemory({"-x", "-l", "-c", "-t", "-u", "-g", "-s2", "a.asm"}, {{"a.asm", kProgramA}});
}
velk::test::RunResult RunB() { return RunInMemory({"-l", "-t", "b.asm"}, {{"b.asm", kProgramB}}); }

void ExpectSame(const velk::test::RunResult& x, const velk::test::RunResult& y) {
    EXPECT_EQ(x.exitCode, y.exitCode);
    EXPECT_EQ(x.out, y.out);
    EXPECT_EQ(x.err, y.err);
    EXPECT_EQ(x.files, y.files);
}

TEST(RunState, RepeatedAndInterleavedRunsAgree) {
    auto a1 = RunA();
    auto b1 = RunB();
    auto a2 = RunA();
    auto b2 = RunB();
    ASSERT_EQ(a1.exitCode, 0) << a1.out;
    ASSERT_EQ(b1.exitCode, 0) << b1.out;
    EXPECT_FALSE(a1.File("a.hex").empty());
    ExpectSame(a1, a2);
    ExpectSame(b1, b2);
}

}  // namespace

// The memory image: emission with its overwrite and memory-size checks, the
// memsize operand rules and the usage map.
#include <gtest/gtest.h>

#include <string>

#include "core/assembler.h"

namespace velk {
namespace {

// Exercises the 64K memory image through the emit functions and reads it back with GetByte, which
// returns the byte plus 0x100 once the address has been written. Statement() sets the location
// counter and clears the byte count and overwrite flag, and the emit calls then store at the
// counter plus the count. It has to be called before each new statement, or the checks would still
// see the previous one. Errors come back as numbers: 24 for overwriting and 25 for a start outside
// the memory size.
struct ImageFixture : ::testing::Test {
    StringConsole console;
    MemoryFileSystem fs;
    Assembler a{kVelkProfile, console, fs};

    ImageFixture() { EXPECT_EQ(Startup(a, -1), 0); }
    // Starts a statement at `address`, as the statement processor does.
    void Statement(int32_t address) {
        a.mem.LocationCounter = address;
        a.mem.ByteCount = 0;
        a.mem.Overwrite = 0;
    }
    int MemSizeWith(int kind, int32_t value) {
        // Leaves the pushed operand as the only one on the stack, since this helper is called
        // repeatedly.
        a.vs.Clear();
        Push(a, kind, value);
        return SetMemSize(a, 0);
    }
};

TEST_F(ImageFixture, StartsFilledAndUnused) {
    EXPECT_EQ(GetByte(a, 0), 0xFF);
    EXPECT_EQ(GetByte(a, 0xFFFF), 0xFF);
    ASSERT_EQ(Startup(a, 0x1234), 0);
    EXPECT_EQ(GetByte(a, 0x8000), 0x34);  // the fill value modulo 256
    PutByte(a, 0x10005, 0x1AB);           // addresses and values wrap
    EXPECT_EQ(GetByte(a, 5), 0x1AB);
    // -65531 + 65536 = 5, so this is the same cell. Bit 8 is the used mark and 0xAB the stored
    // byte.
    EXPECT_EQ(GetByte(a, -65531), 0x1AB);
}

TEST_F(ImageFixture, MultiByteEmissionOrder) {
    Statement(0x100);
    // Emit writes the high byte first and only when it is not zero, so 0x00C9 and 0 take one byte
    // each. EmitW and EmitL write the low byte first. Together that is 2 + 1 + 1 + 2 + 4 = 10
    // bytes.
    Emit(a, 0xED44);
    Emit(a, 0x00C9);
    Emit(a, 0);
    EmitW(a, 0x1234);
    EmitL(a, 0x89ABCDEF);
    const int expected[] = {0xED, 0x44, 0xC9, 0x00, 0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x89};
    ASSERT_EQ(a.mem.ByteCount, 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(GetByte(a, 0x100 + i), 0x100 | expected[i]) << i;
    EXPECT_EQ(GetByte(a, 0x10A), 0xFF);
}

TEST_F(ImageFixture, OverwriteIsFlaggedInPassOneOnly) {
    Statement(0x10);
    EXPECT_EQ(EmitW(a, 0x1111), 0);
    Statement(0x11);
    EXPECT_EQ(EmitB(a, 0x22), 24);
    EXPECT_EQ(GetByte(a, 0x11), 0x122);  // the later statement wins
    // Passes count from 0, so this is the second one, where the same addresses are written again
    // and must not be reported.
    a.Pass = 1;
    Statement(0x10);
    EXPECT_EQ(EmitW(a, 0x3333), 0);
    EXPECT_EQ(GetByte(a, 0x10), 0x133);
}

TEST_F(ImageFixture, BssCountsButStoresNothing) {
    a.mem.CurrSegment = 2;
    Statement(0x20);
    // PutByte stores whatever the segment is, which gives the bss emission below a used cell to
    // run into.
    PutByte(a, 0x20, 0x55);
    EXPECT_EQ(EmitB(a, 0x99), 0);  // no overwrite check either
    EXPECT_EQ(EmitW(a, 0x99), 0);
    EXPECT_EQ(a.mem.ByteCount, 3);
    EXPECT_EQ(GetByte(a, 0x20), 0x155);
    EXPECT_EQ(GetByte(a, 0x21), 0xFF);
}

TEST_F(ImageFixture, MemorySizeIsCheckedAtTheStatementStart) {
    a.mem.MemSize = 0x2000;
    Statement(0x1FFF);
    EXPECT_EQ(EmitW(a, 0xAAAA), 0);  // runs past the end, but starts inside
    Statement(0x2000);
    EXPECT_EQ(EmitB(a, 1), 25);
    a.mem.CurrSegment = 2;
    Statement(0x2000);
    EXPECT_EQ(EmitB(a, 1), 25);
    a.mem.CurrSegment = 0;
    Statement(-1);  // a negative counter is a very large one
    EXPECT_EQ(EmitB(a, 1), 25);
    // The byte is stored despite the error, at -1 wrapped to 0xFFFF.
    EXPECT_EQ(GetByte(a, 0xFFFF), 0x101);
    // Overwrite and memory size on one statement: the later check wins.
    Statement(0x2000);
    EXPECT_EQ(EmitB(a, 1), 25);
    a.mem.MemSize = 0;
    Statement(0xFFFF);  // without a limit, code past the top wraps silently
    // The 24 comes from 0xFFFF, used by the statement at -1 above. The low byte 01 goes there and
    // the high byte 02 wraps to address 0.
    EXPECT_EQ(EmitW(a, 0x0201), 24);
    EXPECT_EQ(GetByte(a, 0), 0x102);
}

TEST_F(ImageFixture, MemSizeOperands) {
    struct Case {
        int32_t operand;
        int error;
        int32_t size;
    };
    // Operands 1 to 16 are powers of two: 12 gives 4096, and 16 gives 65536, kept as 0 for no
    // limit. From 256 to 65535 the operand is the size itself. A refused operand must leave the
    // earlier 777 in place.
    const Case cases[] = {{1, 0, 2},      {12, 0, 4096},    {15, 0, 32768}, {16, 0, 0},       {65536, 0, 0},
                          {0, 0, 0},      {256, 0, 256},    {32768, 0, 32768}, {65535, 0, 65535}, {17, 14, 777},
                          {255, 14, 777}, {65537, 14, 777}, {-1, 14, 777}};
    for (const Case& c : cases) {
        a.mem.MemSize = 777;
        EXPECT_EQ(MemSizeWith(KNumber, c.operand), c.error) << c.operand;
        EXPECT_EQ(a.mem.MemSize, c.size) << c.operand;
    }
    a.mem.MemSize = 777;
    EXPECT_EQ(MemSizeWith(KUndefined, 0), 15);
    EXPECT_EQ(a.mem.MemSize, 777);
}

TEST(MemSizeDos, RefusesTheUpperHalf) {
    StringConsole console;
    MemoryFileSystem fs;
    Assembler a{kVelkDosProfile, console, fs};
    // The limit applies to the operand as written: 32768 is refused, while 15, the exponent form
    // of that size, is accepted.
    const std::pair<int32_t, int> cases[] = {{32767, 0}, {32768, 14}, {65535, 14}, {15, 0}, {65536, 0}};
    for (auto [operand, error] : cases) {
        a.vs.Clear();
        Push(a, KNumber, operand);
        EXPECT_EQ(SetMemSize(a, 0), error) << operand;
    }
}

TEST_F(ImageFixture, UsageMapShowsOnlyBlocksInUse) {
    a.lst.outFile = std::make_unique<OutStream>(fs.Create("t.lst"), "t.lst");
    a.lst.LineNumber = 0;
    a.opt.NumLines = 0;
    Statement(0);
    EmitB(a, 0);
    Statement(0x100);
    // A cell stands for one byte and a row for 64, so 24 bytes fill one group of 16 and half of
    // the next. The rows between 0000 and 0100 are unused and left out.
    for (int i = 0; i < 24; ++i) EmitB(a, i);
    Statement(0xFFFF);
    EmitB(a, 0);
    PrintUsageMap(a, 0x1000);  // the last cell lies outside the size
    a.lst.outFile->Close();
    const std::string dash16(16, '-'), x16(16, 'x');
    EXPECT_EQ(fs.files["t.lst"],
              "------------------ Memory Usage Map ('x'=used, '-'=unused) -------------------\n"
              "\n"
              "0000 : x" + std::string(15, '-') + " " + dash16 + " " + dash16 + " " + dash16 + " \n" +
                  "0100 : " + x16 + " xxxxxxxx-------- " + dash16 + " " + dash16 + " \n" + "\n");
}

}  // namespace
}  // namespace velk

// Data, location and structure handlers called directly on a context: what
// stays in the image and the tables when a handler stops part-way.
#include <gtest/gtest.h>

#include <string>

#include "core/assembler.h"
#include "support/test_support.h"

namespace velk {
namespace {

// Prepares an Assembler with Startup so that the tests can call directive handlers without source
// text. Num and Str push operands in source order, the handler takes them from the stack, and the
// test compares the returned code, 0 for success, with the image, the tables and the counters left
// behind.
struct HandlerFixture : ::testing::Test {
    StringConsole console;
    MemoryFileSystem fs;
    Assembler a{kVelkProfile, console, fs};

    HandlerFixture() {
        Startup(a, -1);
        a.opt.Listing = -12345;
        CharMap(a, 0);  // identity, as at the start of a pass
    }
    void Num(int32_t v) { Push(a, KNumber, v); }
    void Str(const std::string& s) { PushString(a, s.data(), s.size()); }
    // Bit 0x100 tells a placed byte from an untouched one, so a placed 0 still counts as used.
    bool Used(int address) { return (GetByte(a, address) & 0x100) != 0; }
    int Byte(int address) { return GetByte(a, address) & 0xFF; }
};

// The string's escape makes it two bytes, 0x41 and 0x42. With the 1 before it three bytes are
// placed; 256 then gives error 14 and the 2 is not reached.
TEST_F(HandlerFixture, ByteListKeepsTheOperandsBeforeARangeError) {
    Num(1);
    Str("A\\x42");
    Num(256);
    Num(2);
    EXPECT_EQ(ByteList(a, 0), 14);
    EXPECT_EQ(a.mem.ByteCount, 3);
    EXPECT_EQ(Byte(0), 1);
    EXPECT_EQ(Byte(1), 0x41);
    EXPECT_EQ(Byte(2), 0x42);
    EXPECT_FALSE(Used(3));
    EXPECT_EQ(a.st.symType & 15, 1);
}

TEST_F(HandlerFixture, SpaceStopsAtTheFirstOverwrite) {
    PutByte(a, 2, 0x99);
    Num(5);
    EXPECT_EQ(DefSpace(a, 0), 24);
    EXPECT_EQ(a.mem.ByteCount, 3);  // the overwriting byte is the last one placed
    EXPECT_FALSE(Used(3));
}

// Both profiles fill up to the next multiple of n: 0x100 is 1 past a multiple of 3, so 2 bytes
// follow. At a multiple already, velk adds none and velk-dos a full n, as for 0x100 and 2.
TEST_F(HandlerFixture, AlignCountsFromTheEmissionPoint) {
    struct Case {
        int32_t location;
        int32_t n;
        int velk, dos;
    };
    const Case cases[] = {{0x100, 2, 0, 2}, {0x101, 2, 1, 1}, {0x100, 3, 2, 2}, {0xFFFD, 4, 3, 3}, {0x102, 4, 2, 2}};
    for (const Case& c : cases) {
        for (const Profile* p : {&kVelkProfile, &kVelkDosProfile}) {
            Assembler b{*p, console, fs};
            Startup(b, -1);
            b.mem.LocationCounter = c.location;
            Push(b, KNumber, c.n);
            b.vs.Marker = 1;
            EXPECT_EQ(DefSpace(b, 1), 0);
            EXPECT_EQ(b.mem.ByteCount, p == &kVelkProfile ? c.velk : c.dos) << c.location << " " << c.n;
        }
    }
}

// Eight characters from entry 250 would reach 257. A to F fill 250 to 255, and G has no entry,
// which gives error 14.
TEST_F(HandlerFixture, CharMapListKeepsTheEntriesStoredBeforeAnError) {
    Num(250);
    Str("ABCDEFGH");
    a.vs.Marker = 2;
    EXPECT_EQ(CharMap(a, 0), 14);
    EXPECT_EQ(a.chars.StringCharMap[250], 'A');
    EXPECT_EQ(a.chars.StringCharMap[255], 'F');
    EXPECT_EQ(a.chars.StringCharMap[249], 249);  // untouched

    a.vs.Clear();
    Num(-1);
    Num(7);
    a.vs.Marker = 2;
    EXPECT_EQ(CharMap(a, 0), 14);  // no entry below 0
}

TEST_F(HandlerFixture, OrgRefusesUsedBytesOnlyInPassOne) {
    PutByte(a, 0x10, 0);
    a.mem.LocationCounter = 0x20;
    Num(0x10);
    EXPECT_EQ(Org(a, 0), 19);
    EXPECT_EQ(a.mem.LocationCounter, 0x20);
    // Pass counts from 0, so this is pass two, which goes over addresses that pass one has already
    // filled.
    a.Pass = 1;
    Num(0x10);
    EXPECT_EQ(Org(a, 0), 0);
    EXPECT_EQ(a.mem.LocationCounter, 0x10);
}

// Padding rounds towards the higher offset, also below zero: -5 goes to -4 for 4, and -2 to 0 for
// 3.
TEST_F(HandlerFixture, StructurePaddingFromANegativeStart) {
    Str("s");
    Num(-5);
    ASSERT_EQ(StartStruct(a, 1), 0);
    Num(4);
    EXPECT_EQ(PadStruct(a, 1), 0);
    EXPECT_EQ(a.dir.StructOffset, -4);
    Str("m");
    EXPECT_EQ(AddStruct(a, 1), 0);
    EXPECT_EQ(PadStruct(a, 0), 0);
    EXPECT_EQ(a.dir.StructOffset, -2);
    Num(3);
    EXPECT_EQ(PadStruct(a, 1), 0);
    EXPECT_EQ(a.dir.StructOffset, 0);
    EXPECT_EQ(EndStruct(a, 0), 0);
    ASSERT_NE(a.sym.Find("m"), nullptr);
    EXPECT_EQ(a.sym.Find("m")->value, -4);
    EXPECT_EQ(a.sym.Find("m")->flags, 0x41);
    // The structure's name holds the final offset, not the start of -5 or the distance of 5.
    EXPECT_EQ(a.sym.Find("s")->value, 0);
}

TEST_F(HandlerFixture, StructureNamesThatMoveInPassTwoArePhaseErrors) {
    Str("s");
    StartStruct(a, 0);
    Str("m");
    AddStruct(a, 2);
    EndStruct(a, 0);
    a.Pass = 1;
    Str("s");
    // The start of 1 moves m from its offset in pass one, which AddStruct reports as 18.
    Num(1);
    StartStruct(a, 1);
    Str("m");
    EXPECT_EQ(AddStruct(a, 2), 18);
}

TEST_F(HandlerFixture, StructureNamesMustBeStringEntries) {
    // "db nm 5" in a block reaches AddStruct with the lookahead's number on
    // top: a syntax error, and no symbol with an empty name.
    Str("s");
    ASSERT_EQ(StartStruct(a, 0), 0);
    Str("nm");
    Num(5);
    EXPECT_EQ(AddStruct(a, 1), 1);
    // StartStruct also refuses a number where the name belongs.
    Num(5);
    EXPECT_EQ(StartStruct(a, 0), 1);
    EXPECT_EQ(a.sym.Find(""), nullptr);
    EXPECT_EQ(a.sym.Find("nm"), nullptr);
}

}  // namespace
}  // namespace velk

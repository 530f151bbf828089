// The symbol table: collation, definition and reference rules across the
// passes, the undefined-label check, the debug symbol section and the -t
// listing.
#include <gtest/gtest.h>

#include <string>

#include "core/assembler.h"

namespace velk {
namespace {

struct SymbolsFixture : ::testing::Test {
    StringConsole console;
    MemoryFileSystem fs;
    Assembler a{kVelkProfile, console, fs};

    SymbolsFixture() {
        a.opt.mainFileName = "prog.asm";
        a.lst.outFile = std::make_unique<OutStream>(fs.Create("prog.lst"), "prog.lst");
        a.lst.ProgramTitle = "T";
        a.lst.ListTitle = "T";
        a.lst.LineNumber = 0;  // the first page header is already out
        a.lst.PageNum = 1;
        a.opt.NumLines = 0;
    }
    std::string Listing() {
        a.lst.outFile->Close();
        return fs.files["prog.lst"];
    }
    std::string DebugBytes() {
        a.dbg.debugFile->Close();
        return fs.files["prog.dbg"];
    }
    void OpenDebug() { a.dbg.debugFile = std::make_unique<OutStream>(fs.Create("prog.dbg"), "prog.dbg"); }
};

TEST(Collation, OrdersNamesByTheirOwnWeights) {
    // Each name collates strictly below the next one.
    const char* ascending[] = {"",   "\x01", " ",   "/",  "A", "ABC", "Abc", "abc", "b",    "b1",
                               "b?", "b_",   "x.y", "xa", "Z", "z",   "0",   "9",   ":",    "@",
                               "[",  "`",    "{",   "~",  "\x80", "\xff"};
    for (size_t i = 0; i + 1 < std::size(ascending); ++i) {
        EXPECT_LT(strcmpxyz(ascending[i], ascending[i + 1]), 0) << i << ": " << ascending[i];
        EXPECT_GT(strcmpxyz(ascending[i + 1], ascending[i]), 0) << i;
    }
    EXPECT_EQ(strcmpxyz("abc", "abc"), 0);
    EXPECT_EQ(strcmpxyz("a\x01", "a\x1f"), 0);  // control characters weigh alike
    EXPECT_EQ(strcmpxyz("\x7f", "'"), 0);       // DEL weighs as the apostrophe
    EXPECT_EQ(strcmpxyz("A", "a"), -1);         // difference of the weights
    EXPECT_EQ(strcmpxyz("0", "A"), 0x64 - 0x30);
}

// Names that differ in one byte only, at every place of every length the
// short compare takes in its own way (and a few beyond).
TEST(SameBytes, FindsADifferenceAtEveryPlace) {
    for (size_t n = 0; n <= 20; ++n) {
        const std::string x(n, 'q');
        EXPECT_TRUE(SameBytes(x.data(), std::string(n, 'q').data(), n)) << n;
        for (size_t at = 0; at < n; ++at) {
            std::string y = x;
            y[at] = 'r';
            EXPECT_FALSE(SameBytes(x.data(), y.data(), n)) << n << " " << at;
        }
    }
}

TEST_F(SymbolsFixture, FixedNamesKeepTheirFirstValue) {
    EXPECT_EQ(SetIdentifier(a, "start", 0x100, Fixed, 5), 0);
    EXPECT_EQ(SetIdentifier(a, "start", 0x200, Fixed, 5), 4);
    EXPECT_EQ(SetIdentifier(a, "start", 0x200, Variable, 0x50), 4);
    a.Pass = 1;
    EXPECT_EQ(SetIdentifier(a, "start", 0x100, Fixed, 0x15), 0);
    EXPECT_EQ(SetIdentifier(a, "start", 0x101, Fixed, 5), 18);
    const SymbolRecord* r = a.sym.Find("start");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->value, 0x100);
    EXPECT_EQ(r->flags, 5);
    EXPECT_EQ(a.sym.Find("Start"), nullptr);  // names are case-sensitive
}

TEST_F(SymbolsFixture, OtherKindsTakeEveryNewDefinition) {
    EXPECT_EQ(SetIdentifier(a, "v", 1, Variable, 0x50), 0);
    EXPECT_EQ(SetIdentifier(a, "v", 2, Variable, 0x50), 0);
    EXPECT_EQ(a.sym.Find("v")->value, 2);
    EXPECT_EQ(SetIdentifier(a, "v", 3, Fixed, 0x50), 0);  // a set variable becomes fixed
    EXPECT_EQ(SetIdentifier(a, "v", 4, Variable, 0x50), 4);

    EXPECT_EQ(SetIdentifier(a, "m", 0, Macro, 0), 0);
    a.sym.MacroText(*a.sym.Find("m")) = " nop\n";
    EXPECT_EQ(SetIdentifier(a, "m", 7, Variable, 0x50), 0);
    EXPECT_EQ(a.sym.Find("m")->kind, Variable);
    EXPECT_EQ(a.sym.MacroText(*a.sym.Find("m")), " nop\n");  // the body is left as it is
}

TEST_F(SymbolsFixture, ReferencesEnterUnknownNamesAsUndefined) {
    a.src.FileStack[0].line = 12;
    a.src.FSP = 0;
    int32_t value = -7;
    EXPECT_EQ(GetIdentifier(a, "later", value), Undefined);
    EXPECT_EQ(value, -7);  // not set for a new name
    EXPECT_EQ(a.sym.Find("later")->value, 12);
    a.src.FileStack[0].line = 20;
    EXPECT_EQ(GetIdentifier(a, "later", value), Undefined);
    EXPECT_EQ(value, 12);  // the line of the first reference stays

    EXPECT_EQ(SetIdentifier(a, "later", 0x42, Fixed, 0), 0);
    EXPECT_EQ(GetIdentifier(a, "later", value), Fixed);
    EXPECT_EQ(value, 0x42);

    a.sym.specialIfMode = true;
    EXPECT_EQ(GetIdentifier(a, "cond", value), Fixed);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(a.sym.Find("cond"), nullptr);  // not entered, so never reported
}

TEST_F(SymbolsFixture, UndefinedNamesAreReportedInCollationOrder) {
    a.src.FSP = 0;
    int32_t value = 0;
    a.src.FileStack[0].line = 30;
    GetIdentifier(a, "zeta", value);
    a.src.FileStack[0].line = 7;
    GetIdentifier(a, "Alpha", value);
    SetIdentifier(a, "defined", 1, Fixed, 0);
    CheckLabels(a);
    const std::string expected =
        "File prog.asm, Line 7 : Undefined label Alpha\n"
        "File prog.asm, Line 30 : Undefined label zeta\n";
    EXPECT_EQ(console.out, expected);
    EXPECT_EQ(Listing(), expected);
    EXPECT_EQ(a.diag.NumErrors, 2u);
}

TEST_F(SymbolsFixture, SymbolTableRows) {
    a.opt.Table = 1;
    a.opt.Width = 40;
    SetIdentifier(a, "b4660", 4660, Fixed, 0x50);
    SetIdentifier(a, "minus1", -1, Fixed, 0x50);
    SetIdentifier(a, "big", 74565, Fixed, 0x50);
    SetIdentifier(a, "low", -32769, Fixed, 0x50);
    SetIdentifier(a, "var", 3, Variable, 0x50);
    SetIdentifier(a, "mac", 0, Macro, 0);
    SetIdentifier(a, "a_name_longer_than_twenty", 0, Fixed, 0);
    a.src.FSP = 0;
    int32_t value = 0;
    // An undefined name is reported and gets no row.
    GetIdentifier(a, "undef", value);
    console.out.clear();
    CheckLabels(a);
    const std::string header = "\fT" + std::string(29, ' ') + "Page    2\n";
    EXPECT_EQ(Listing(),
              "File prog.asm, Line 0 : Undefined label undef\n"
              "\n" +
                  header +
                  "------------------ T ------------------\n"
                  "\n"
                  "------------ Symbol Table -------------\n"
                  "\n"
                  "              Symbol   Value        Decimal\n"
                  "\n"
                  "a_name_longer_than_twenty : $0000              0\n"
                  "                 big : $00012345      74565\n"
                  "               b4660 : $1234           4660\n"
                  "                 low : $ffff7fff     -32769\n"
                  "                 mac : <macro>\n"
                  "              minus1 : $ffff             -1\n"
                  "                 var : $0003              3   *\n"
                  "\n"
                  "6 labels used\n"
                  "\n");
}

TEST_F(SymbolsFixture, EmptyTableStillHasItsHeading) {
    a.opt.Table = 1;
    a.opt.Width = 40;
    CheckLabels(a);
    EXPECT_EQ(Listing(),
              "------------ Symbol Table -------------\n"
              "\n"
              "              Symbol   Value        Decimal\n"
              "\n"
              "\n"
              "0 labels used\n"
              "\n");
}

TEST_F(SymbolsFixture, DebugSymbolSection) {
    OpenDebug();
    SetIdentifier(a, "w", 0x1234, Fixed, 0x05);
    SetIdentifier(a, "n", -1, Fixed, 0x50);
    SetIdentifier(a, "m", 0, Macro, 0);
    a.src.FSP = 0;
    int32_t value = 0;
    GetIdentifier(a, "u", value);
    SetIdentifier(a, std::string(300, 'q'), 0x10000, Fixed, 0x50);
    CheckLabels(a);
    std::string expected("\x00"
                         "\x01n\xd0\xff\xff\xff\xff"
                         "\xff",
                         9);
    expected += std::string(255, 'q') + std::string("\xd0\x00\x01\x00\x00", 5);
    expected += std::string("\x01w\x05\x12\x34\x00", 6);
    EXPECT_EQ(DebugBytes(), expected);
    EXPECT_EQ(a.sym.Find("n")->flags, 0xd0);  // the long-value bit stays on the record
}

TEST_F(SymbolsFixture, NamesOfAnyLengthAreKeptWhole) {
    // Lengths around the record head's short length, and one beyond a
    // record block, among short names defined before and after them.
    const size_t lengths[] = {65534, 65535, 65536, 70000};
    SetIdentifier(a, "first", 1, Fixed, 0);
    for (size_t n : lengths) {
        std::string name(n, 'x');
        ASSERT_EQ(SetIdentifier(a, name, static_cast<int32_t>(n), Fixed, 0), 0) << n;
        name.back() = 'y';  // differs in its last byte only
        ASSERT_EQ(SetIdentifier(a, name, -static_cast<int32_t>(n), Fixed, 0), 0) << n;
    }
    SetIdentifier(a, "last", 2, Fixed, 0);
    for (size_t n : lengths) {
        std::string name(n, 'x');
        ASSERT_NE(a.sym.Find(name), nullptr) << n;
        EXPECT_EQ(a.sym.Find(name)->value, static_cast<int32_t>(n));
        EXPECT_EQ(a.sym.Find(name)->Name(), name);
        name.back() = 'y';
        EXPECT_EQ(a.sym.Find(name)->value, -static_cast<int32_t>(n));
    }
    EXPECT_EQ(a.sym.Find(std::string(65535, 'x') + "x"), a.sym.Find(std::string(65536, 'x')));
    EXPECT_EQ(a.sym.Find(std::string(65537, 'x')), nullptr);
    // The walk in definition order steps over every long record.
    std::vector<size_t> walked;
    a.sym.records.ForEach([&](SymbolRecord& r) { walked.push_back(r.length()); });
    const std::vector<size_t> expected = {5, 65534, 65534, 65535, 65535, 65536, 65536, 70000, 70000, 4};
    EXPECT_EQ(std::vector<size_t>(walked.end() - 10, walked.end()), expected);
}

TEST_F(SymbolsFixture, ManySequentialNamesStayFast) {
    // Numbered names must not degrade the table (the old tree became a list).
    a.opt.Table = 1;
    char name[16];
    for (int i = 1; i <= 100000; ++i) {
        std::snprintf(name, sizeof name, "l%06d", i);
        ASSERT_EQ(SetIdentifier(a, name, i, Fixed, 5), 0);
    }
    for (int i = 1; i <= 100000; ++i) {
        std::snprintf(name, sizeof name, "l%06d", i);
        int32_t value = 0;
        ASSERT_EQ(GetIdentifier(a, name, value), Fixed);
        ASSERT_EQ(value, i);
    }
    CheckLabels(a);
    std::string listing = Listing();
    EXPECT_NE(listing.find("             l000001 : $0001              1\n"), std::string::npos);
    EXPECT_LT(listing.find("l099999 :"), listing.find("l100000 :"));
    EXPECT_NE(listing.find("\n100000 labels used\n"), std::string::npos);
}

}  // namespace
}  // namespace velk

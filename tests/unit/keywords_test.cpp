// The keyword table: sorted for its binary search, 119 named rows plus the
// assignment row, and the look-up in both case modes.
#include <gtest/gtest.h>

#include <cstring>

#include "core/assembler.h"
#include "i80/keywords.h"
#include "support/test_support.h"

using namespace velk;
using namespace velk::i80;

TEST(Keywords, TableIsSortedAndComplete) {
    EXPECT_EQ(kNamedRows, 119);
    for (int i = 1; i < kNamedRows; ++i)
        EXPECT_LT(std::strcmp(LookupTable[i - 1].name, LookupTable[i].name), 0) << LookupTable[i].name;
    for (int i = 0; i < kNamedRows; ++i) EXPECT_LE(std::strlen(LookupTable[i].name), 7u);  // FindKeyword relies on it
    EXPECT_EQ(AssignmentRow()->name, nullptr);
    EXPECT_EQ(AssignmentRow()->labelRule, 2);
}

TEST(Keywords, LookUp) {
    StringConsole console;
    MemoryFileSystem fs;
    Assembler a(kVelkProfile, console, fs);
    for (int i = 0; i < kNamedRows; ++i) EXPECT_EQ(FindKeyword(a, LookupTable[i].name), &LookupTable[i]);
    EXPECT_EQ(FindKeyword(a, "NOP"), nullptr);
    EXPECT_EQ(FindKeyword(a, "nopx"), nullptr);
    EXPECT_EQ(FindKeyword(a, "_nop"), nullptr);
    a.opt.ignoreCase = true;
    ASSERT_NE(FindKeyword(a, "NOP"), nullptr);
    EXPECT_STREQ(FindKeyword(a, "NOP")->name, "nop");
    EXPECT_STREQ(FindKeyword(a, "LdIr")->name, "ldir");
}

// Every mnemonic or directive written in the first column is refused as a
// label; an operand keyword there is no identifier at all. Each line gets
// its own report and the run goes on.
TEST(Keywords, EveryKeywordInTheFirstColumn) {
    const char* operandWords[] = {"a",  "af", "b",  "bc", "c",  "d",  "de", "e",   "h",  "hi", "hl", "i",
                                  "ix", "ixh", "ixl", "iy", "iyh", "iyl", "l", "lo", "m",  "nc", "ns", "nv",
                                  "nz", "p",  "pe", "po", "r",  "s",  "sp", "v",   "xh", "xl", "yh", "yl", "z"};
    std::string source, expected;
    int line = 0;
    auto add = [&](const std::string& text, const char* message) {
        const std::string n = std::to_string(++line);
        source += text + " 1\n";
        expected += n + ":" + text + " 1\n\"t.asm\"," + n + " : " + message + ".\n";
    };
    for (int i = 0; i < kNamedRows; ++i) add(LookupTable[i].name, "Opcode may not be used as label");
    for (const char* w : operandWords) add(w, "Expecting label or opcode");
    add("af'", "Expecting label or opcode");
    add("label", "Invalid mnemonic");  // no directive: the name is a label
    auto r = velk::test::Assemble(source, {"-q"});
    EXPECT_EQ(r.exitCode, 3);
    expected += std::to_string(line) + " lines read, " + std::to_string(line) + " errors in pass 1.\n";
    EXPECT_EQ(r.out, expected);
}

// The cycle column follows the level: the Z80 count from level 2 on, the
// 8080 count below; 99 is shown as the no-fixed-count mark.
TEST(Keywords, CycleCountOfTheLevel) {
    auto at8080 = velk::test::Assemble(" halt\n", {"-q", "-c", "-l"});
    EXPECT_NE(at8080.File("t.lst").find("0000 : 76               [ 7]  halt\n"), std::string::npos)
        << at8080.File("t.lst");
    auto atZ80 = velk::test::Assemble(" halt\n ldir\n", {"-q", "-c", "-l", "-x"});
    EXPECT_NE(atZ80.File("t.lst").find("0000 : 76               [ 4]  halt\n"
                                       "0001 : edb0             [  ]  ldir\n"),
              std::string::npos)
        << atZ80.File("t.lst");
}

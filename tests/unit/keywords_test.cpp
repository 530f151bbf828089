// The keyword table: sorted for its binary search, 119 named rows plus the
// assignment row, and the look-up in both case modes.
#include <gtest/gtest.h>

#include <cstring>

#include "core/assembler.h"
#include "i80/keywords.h"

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

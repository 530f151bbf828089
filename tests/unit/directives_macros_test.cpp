// Macros: splitting invocation arguments, expansion limits and robustness,
// and many expansions with generated local names.
#include <gtest/gtest.h>

#include <string>

#include "core/macros.h"
#include "support/test_support.h"

namespace velk {
namespace {

using test::Assemble;
using test::Hex;

TEST(CollectArguments, SplitsAtTopLevelCommas) {
    struct Case {
        const char* line;
        const char* args;
    };
    const Case cases[] = {
        {"  x, (y,z)\n", "x\x1f (y,z)"},
        {"\t\"1,2\"\n", "\"1,2\""},
        {"'a,(b', c\n", "'a,(b'\x1f c"},
        {"f(a,(b,c)),d ; comment, here\n", "f(a,(b,c))\x1f" "d "},
        {"')',x\n", "')'\x1fx"},
        {"a)),b\n", "a))\x1f" "b"},  // a closing parenthesis at depth 0 changes nothing
        {"\"a;b\"\n", "\"a"},         // ';' ends the text even inside quotes
        {"a\r\x1f,b\n", "a\x1f" "b"},
        {"\n", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(CollectArguments(c.line), c.args) << c.line;
}

TEST(MacroExpansion, CountAndMissingArguments) {
    auto r = Assemble("m1 macro p1, p2, p3\n db '\\0', p1+0, p2+0, p3+0\n endm\n"
                      " m1\n m1 5\n m1 5,\n m1 ,6\n m1 1,2,3,4,5,6,7,8,9,10\n");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    // \0 after ten arguments is the character after '9'.
    EXPECT_EQ(Hex(r.File("t.bin")), "30 00 00 00 31 05 00 00 31 05 00 00 32 00 06 00 3a 01 02 03");
}

TEST(MacroExpansion, FiveDigitExpansionNumbersAndManyLocals) {
    // 20,000 expansions with two local labels each; the last ones carry
    // five-digit numbers and are ordinary symbols afterwards.
    std::string source = "pair macro val\n local one, two\none db val\ntwo dw one\n endm\n";
    for (int i = 0; i < 20000; ++i) source += " pair 1\n";
    source += " dw one9999, two10000, one20000\n";
    auto r = Assemble(source);
    ASSERT_EQ(r.exitCode, 0) << r.out.substr(0, 400);
    std::string bin = r.File("t.bin");
    ASSERT_EQ(bin.size(), 20000u * 3 + 6);
    auto word = [&](size_t at) { return (static_cast<unsigned char>(bin[at]) | static_cast<unsigned char>(bin[at + 1]) << 8); };
    EXPECT_EQ(word(60000), 9998 * 3);
    EXPECT_EQ(word(60002), 9999 * 3 + 1);
    EXPECT_EQ(word(60004), 19999 * 3);
}

TEST(MacroExpansion, LongSubstitutionsAreCutSafely) {
    std::string arg(200, 'x');
    auto r = Assemble("big macro p1\n db \"p1\\1\\1\\1\\?\\?\"\n endm\n big " + arg + "\n");
    // The expanded text is cut into lines of at most 251 characters; the
    // pieces are not valid statements, but nothing is lost or overrun.
    EXPECT_EQ(r.exitCode, 3);
}

TEST(MacroDefinition, BodyAreaLimitEndsTheRun) {
    std::string source = "big macro\n";
    std::string line = " db \"" + std::string(240, 'a') + "\"\n";
    for (int i = 0; i < 20; ++i) source += line;
    source += " endm\n";
    auto r = Assemble(source, {"-q"});
    EXPECT_EQ(r.exitCode, 4);
    EXPECT_NE(r.out.find("No memory."), std::string::npos);
}

TEST(MacroDefinition, RedefinedWhileExpandingStaysInBounds) {
    // The running expansion's body is replaced by a shorter one from the
    // included file; reading goes on within the new text.
    auto r = test::RunInMemory(
        {"-q", "t.asm"},
        {{"t.asm", "mac macro\n include \"re.a80\"\n db 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12\n endm\n mac\n"},
         {"re.a80", "mac macro\n nop\n endm\n"}});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(Hex(r.File("t.bin")), "00");  // pass 2 expands with the last body
}

TEST(MacroDefinition, NamesInsideDoubleQuotesStay) {
    auto r = Assemble("q macro p1\n db \"p1\", 'p1', p1\n endm\n q 7\n");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(Hex(r.File("t.bin")), "70 31 37 07");
}

}  // namespace
}  // namespace velk

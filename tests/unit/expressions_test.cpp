// Operators, character constants and escapes, evaluated end to end: each
// expression is placed with dd and read back as a 32-bit value.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>

#include "support/test_support.h"

using velk::test::Assemble;

namespace {

// The value of `expr`, or the first line of standard output on an error.
std::string Value(const std::string& expr) {
    auto r = Assemble(" dd " + expr + "\n", {"-q", "-z"});
    if (r.exitCode != 0) {
        // Skips the first line of output and returns the second, newline included, which is why
        // the texts in the Errors test end in \n. With no second newline, the unsigned count wraps
        // and substr runs to the end.
        size_t from = r.out.find('\n') + 1;
        return r.out.substr(from, r.out.find('\n', from) + 1 - from);
    }
    std::string bin = r.File("t.bin");
    // A dd of one expression must give exactly four bytes; any other size comes back as text that
    // no expected number can match, so the failure shows it.
    if (bin.size() != 4) return "size " + std::to_string(bin.size());
    uint32_t v = 0;
    // Reads from the last byte down because dd stores the low byte first: 00 00 00 80 becomes
    // 0x80000000, -2147483648 once signed. The unsigned char cast keeps bytes from 80 up from
    // sign-extending into the higher ones.
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bin[static_cast<size_t>(i)]);
    return std::to_string(static_cast<int32_t>(v));
}

// Shift counts act modulo 32, so 1<<33 is 1<<1 and 1<<-1 is 1<<31. Precedence is pinned by 6 | 1 ^
// 3 & 2: 3&2 is 2, 1^2 is 3, 6|3 is 7. Characters pack with the first one highest: 'ab' is
// 97*256+98 = 24930. An escape keeps its low 8 bits, so \300 gives 44.
TEST(Expressions, Operators) {
    struct Case {
        // Backslashes are doubled for C++: "'\\x41'" reaches the assembler as '\x41'.
        const char* expr;
        const char* value;
    } cases[] = {
        {"7/2", "3"},           {"-7/2", "-3"},          {"-7%2", "-1"},          {"7%-2", "1"},
        {"1<<32", "1"},         {"1<<33", "2"},          {"1<<-1", "-2147483648"}, {"-16>>2", "-4"},
        {"1 + 2 * 3", "7"},     {"(1 + 2) * 3", "9"},    {"10-2-3", "5"},         {"2 = 2", "1"},
        {"3 != 3", "0"},        {"-1 < 0", "1"},         {"3 <= 2", "0"},         {"3 >= 3", "1"},
        {"!0", "1"},            {"!5", "0"},             {"~0", "-1"},            {"!~0", "0"},
        {"~-1", "0"},           {"3 && 0", "0"},         {"0 || 7", "1"},         {"6 | 1 ^ 3 & 2", "7"},
        {"hi 0x1234", "18"},    {"lo 0x1234", "52"},     {"hi -1", "255"},        {"lo -1", "255"},
        {"1 + (hi 0x200)", "3"}, {"2147483647+1", "-2147483648"},
        {"(0-2147483647-1)/-1", "-2147483648"}, {"(0-2147483647-1)%-1", "0"},
        {"'a'", "97"},          {"'ab'", "24930"},       {"'abcd'", "1633837924"}, {"''", "0"},
        {"'\\xff'", "255"},     {"'a\\xff'", "25087"},   {"'\\n'", "10"},         {"'\\x41'", "65"},
        {"'\\65'", "65"},       {"'\\300'", "44"},       {"'\\q'", "113"},        {"'\\xg'", "103"},
        {"$", "0"},             {"*+1", "1"},
        // Escapes: lower-case letters only, decimal digits (three at most),
        // \x with up to two digits, a final backslash gives nothing.
        {"'\\e'", "27"},       {"'\\N'", "78"},       {"'\\1234'", "31540"}, {"'\\x123'", "4659"},
        {"'\\'", "0"},         {"'a\\0'", "24832"},   {"'\\\\'", "92"},    {"'\\\"'", "34"},
        {"-8>>33", "-4"},        {"8>>-1", "0"},          {"-1>>31", "-1"},        {"65535*65537", "-1"},
        {"-1 && -1", "1"},       {"0 || 0", "0"},         {"-2147483648 < 0", "1"},
        {"!!7", "1"},            {"~~5", "5"},            {"-(3)", "-3"},          {"+4", "4"},
    };
    for (const auto& c : cases) EXPECT_EQ(Value(c.expr), c.value) << c.expr;
}

TEST(Expressions, Errors) {
    EXPECT_EQ(Value("1/0"), "\"t.asm\",1 : Division by zero.\n");
    EXPECT_EQ(Value("5%0"), "\"t.asm\",1 : Division by zero.\n");
    // Constants of none, one, two or four characters are accepted in the Operators test; three are
    // not.
    EXPECT_EQ(Value("'abc'"), "\"t.asm\",1 : Value not within allowed range.\n");
    // A sign directly after another sign is refused, while !~0, ~-1 and !!7 are accepted.
    EXPECT_EQ(Value("- -1"), "\"t.asm\",1 : Syntax error.\n");
    EXPECT_EQ(Value("-~1"), "\"t.asm\",1 : Syntax error.\n");
    // Inside a larger expression hi needs parentheses: 1 + (hi 0x200) gives 3.
    EXPECT_EQ(Value("1 + hi 2"), "\"t.asm\",1 : Syntax error.\n");
    EXPECT_EQ(Value("hi 1234h"), "\"t.asm\",1 : Syntax error.\n");
}

// Equates read their common expressions directly, everything else through
// the parser: both readings give the same value, or the same report.
TEST(Expressions, EquatesAgreeWithTheParser) {
    const char* cases[] = {
        "1 + 2 * 3",    "10-2-3",      "2*3+4*5-6/2%4", "1<<2+3",     "1+2<<3",     "7&3|8^1",
        "1|2&&0||4",    "3 = 3 != 0",  "1 < 2 = 1",     "-7/2",       "-7*-2",      "!0+1",
        "~5&7",         "!~0",         "+4-+3",         "$+2",        "*+1",        "**2",
        "$*$",          "y+1",         "y*y-y/3",       "u+1",        "-y%5",       "1/0",
        "5%0",          "1/u",         "- -1",          "-~1",        "1 + hi 2",   "hi 0x1234",
        "(1+2)*3",      "-(3)",        "'a'+1",         "1+",         "",           "1 2",
        "3 % 2",        "%101+1",      "6 %101",        "1 + a",      "y)",         "q+1",
        "2147483647+1", "65535*65537", "-8>>33",        "1<<-1",      "0x10 + 010", "y/y/y",
    };
    // u takes its value through w, so expressions using it read an equate defined by another
    // equate.
    const std::string head = "y equ 7\nw equ 2\nu equ w\n";
    for (const char* expr : cases) {
        // The unused x equ 0 gives both sources the same number of lines and the same symbols.
        auto parsed = Assemble(head + "x equ 0\n dd " + expr + "\n", {"-q", "-z"});
        auto equated = Assemble(head + "x equ " + expr + "\n dd x\n", {"-q", "-z"});
        EXPECT_EQ(equated.exitCode, parsed.exitCode) << expr;
        EXPECT_EQ(equated.File("t.bin"), parsed.File("t.bin")) << expr;
        // The reports differ only in the echoed line and its number.
        auto message = [](const std::string& out) {
            // Drops the echoed source line, which differs by design: dd in one source, equ in the
            // other.
            std::string text = out.substr(out.find('\n') + 1);
            for (const char* marker : {"\",", " Line "}) {
                const size_t length = std::strlen(marker);
                // Searching on from behind the marker guarantees progress; the replacement lies
                // after it, so the position stays valid when the text shrinks.
                for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + length)) {
                    size_t end = at + length;
                    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
                    // Turns "t.asm",5 and "t.asm",4 alike into "t.asm",#; a marker without digits
                    // after it is left as it is.
                    if (end > at + length) text.replace(at + length, end - at - length, "#");
                }
            }
            return text;
        };
        EXPECT_EQ(message(equated.out), message(parsed.out)) << expr;
    }
}

TEST(Expressions, UndefinedOperandsPropagateWithoutErrors) {
    // In pass 1 x is not yet defined: 1/x is undefined and no division error.
    auto r = Assemble(" dd 1/x, x+1\nx equ 4\n", {"-q", "-z"});
    EXPECT_EQ(r.exitCode, 0) << r.out;
    // With x at 4, 1/x is 0 and x+1 is 5.
    EXPECT_EQ(velk::test::Hex(r.File("t.bin")), "00 00 00 00 05 00 00 00");
}

TEST(Expressions, ValueStackLimit) {
    std::string items100 = " db 0", items101;
    // The string already holds one zero, so 99 more make exactly 100, the largest count accepted.
    for (int i = 1; i < 100; ++i) items100 += ",0";
    items101 = items100 + ",0";
    EXPECT_EQ(Assemble(items100 + "\n", {"-q"}).exitCode, 0);
    auto r = Assemble(items101 + "\n", {"-q"});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.out.find("Stack overflow."), std::string::npos) << r.out;
    // The overflow must be reported alone, without a format error following from the abandoned
    // list.
    EXPECT_EQ(r.out.find("Invalid format"), std::string::npos) << r.out;
}

// Only one value is involved, so here the nesting itself exhausts the stack, unlike the long list
// above.
TEST(Expressions, DeepParentheses) {
    std::string open(60, '('), close(60, ')');
    auto r = Assemble(" dd " + open + "1" + close + "\n", {"-q"});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.out.find("Stack overflow."), std::string::npos) << r.out;
}

}  // namespace

// Tokens and pushed values of the scanner's notations, one table.
#include <gtest/gtest.h>

#include <cstring>

#include "core/assembler.h"
#include "i80/scanner.h"
#include "i80/target_state.h"
#include "i80/tokens.h"

using namespace velk;
using namespace velk::i80;

namespace {

struct Scan {
    StringConsole console;
    MemoryFileSystem fs;
    Assembler a{kVelkProfile, console, fs};

    // Scans `line` (after a blank, so that nothing is in the label column;
    // a line feed is added) in operand mode and returns the
    // tokens, each number token followed by its value in brackets.
    std::string Tokens(const char* line, bool ignoreCase = false) {
        a.opt.ignoreCase = ignoreCase;
        std::snprintf(a.src.LineBuffer, sizeof a.src.LineBuffer, " %s\n", line);
        Target(a).scan.input = a.src.LineBuffer;
        Target(a).scan.StateMachine = 0;
        Target(a).scan.lastToken = 0;
        a.vs.Clear();
        std::string out;
        for (int i = 0; i < 20; ++i) {
            int t = Scanner(a, 0);
            if (!out.empty()) out += ' ';
            out += std::to_string(t);
            if (t == T_number) out.append("[").append(std::to_string(a.vs.Top().value)).append("]");
            if (t == T_string) out += "[" + a.vs.Top().text + "]";
            if (t == T_newline || t == T_newline2 || t < 0) break;
        }
        return out;
    }
};

std::string N(int v) { return "1[" + std::to_string(v) + "]"; }

TEST(Scanner, Notations) {
    struct Case {
        const char* line;
        std::string tokens;
    } cases[] = {
        {"a,b", "59 44 62 3"},  // registers are keywords
        {"$+2", "36 43 " + N(2) + " 3"},
        {"$1F", N(31) + " 3"},
        {"$a", N(10) + " 3"},
        {"0x1F #1F 16#1f", N(31) + " " + N(31) + " " + N(31) + " 3"},
        {"0b101,%101,2#101", N(5) + " 44 " + N(5) + " 44 " + N(5) + " 3"},
        {"0b101 %101", N(5) + " 37 " + N(101) + " 3"},  // after a number % is the operator
        {"@17 017", N(15) + " " + N(17) + " 3"},
        {"0x", N(0) + " 3"},
        {"1x", "-1"},
        {"5b", "-1"},
        {"37#5", "-1"},
        {"1#7", "-1"},
        {"12h", N(12) + " 73 3"},  // no suffix notation: 12, then the register h
        {"x%3", N(0) + " 37 " + N(3) + " 3"},
        {"(%101)", "40 " + N(5) + " 41 3"},
        {"3%%1", N(3) + " 37 " + N(1) + " 3"},
        {"'' 'it''s'", "2[] 2[it] 2[s] 3"},
        {"\"a\\\"c\"", "2[a\\] 64 -2"},  // a backslash does not protect a quote
        {"'abc", "-2"},
        {"af'", "33 3"},
        {"af '", "60 -2"},
        {"!= ! && & <= << < >> >= > || |", "35 34 39 38 51 50 49 55 54 53 105 104 3"},
        {"== <>", "52 52 49 53 3"},
        {"a,* ; comment", "59 44 42 3"},
        {"hl\\", "75 -1"},
        {"`x", "-1"},
        // % is the operator after a value-like token: a string, "$" and ")"
        // too; after a register name or an operator it starts a binary run.
        {"'a'%3", "2[a] 37 " + N(3) + " 3"},
        {"$%3", "36 37 " + N(3) + " 3"},
        {"(1)%3", "40 " + N(1) + " 41 37 " + N(3) + " 3"},
        {"a,%11", "59 44 " + N(3) + " 3"},
        {"%", N(0) + " 3"},
        {"0B1 0X1", N(0) + " " + N(0) + " " + N(0) + " " + N(0) + " 3"},  // upper-case B and X are no prefixes
        {"4294967297 0x1FFFFFFFF", N(1) + " " + N(-1) + " 3"},       // 32-bit wrap-around
        {"2#102", N(2) + " " + N(2) + " 3"},                          // a run ends at the first non-digit
        {"0#1", "-1"},
        {"$g", "36 " + N(0) + " 3"},  // $ before a non-hex letter is the location counter
        {"{", "-1"},
        {"\x7f\x80\xff, 1", "-1"},
    };
    Scan s;
    for (const auto& c : cases) {
        EXPECT_EQ(s.Tokens(c.line), c.tokens) << c.line;
    }
}

TEST(Scanner, CaseOfKeywordsFollowsTheOption) {
    Scan s;
    EXPECT_EQ(s.Tokens("HL", true), "75 3");
    // Without -i, HL is an ordinary name: an undefined symbol in pass 1.
    EXPECT_EQ(s.Tokens("HL"), N(0) + " 3");
    EXPECT_EQ(s.a.sym.Find("HL")->kind, velk::Undefined);
}

TEST(Scanner, StringAndIdentifierLimits) {
    Scan s;
    std::string s250 = "'" + std::string(250, 'x') + "'";
    EXPECT_EQ(s.Tokens(s250.c_str()), "2[" + std::string(250, 'x') + "] 3");
    std::string s251 = "'" + std::string(251, 'x') + "'";
    EXPECT_EQ(s.Tokens(s251.c_str()).substr(0, 2), "-2");
    // 40 characters: two identifiers of 31 and 9.
    std::string id40(40, 'q');
    EXPECT_EQ(s.Tokens(id40.c_str()), N(0) + " " + N(0) + " 3");
    EXPECT_NE(s.a.sym.Find(std::string(31, 'q')), nullptr);
    EXPECT_NE(s.a.sym.Find(std::string(9, 'q')), nullptr);
}

TEST(Scanner, LineEndIsReportedTwiceAndInputEndOnce) {
    Scan s;
    std::snprintf(s.a.src.LineBuffer, sizeof s.a.src.LineBuffer, "nop\n");
    i80::Target(s.a).scan.input = s.a.src.LineBuffer;
    EXPECT_EQ(Scanner(s.a, 1), T_identifier);
    EXPECT_EQ(Scanner(s.a, 1), T_newline);
    EXPECT_EQ(Scanner(s.a, 1), T_newline);
    // No source is open: the end of input gives one line end, then 1000.
    EXPECT_EQ(Scanner(s.a, 1), T_newline);
    EXPECT_EQ(Scanner(s.a, 1), T_end_of_input);
    EXPECT_EQ(Scanner(s.a, 1), T_end_of_input);
}

TEST(Scanner, StructureMode) {
    Scan s;
    s.a.st.StructBusy = 1;
    EXPECT_EQ(s.Tokens("db x"), "66 5 4");  // a member name is a string entry
    EXPECT_EQ(s.a.vs.Top().text, "x");
    s.a.st.StructBusy = 0;
    EXPECT_EQ(s.Tokens("db"), "5 3");  // outside a block db is a directive name
}

TEST(Scanner, IllegalCharactersAreSkippedAsOneRun) {
    Scan s;
    std::snprintf(s.a.src.LineBuffer, sizeof s.a.src.LineBuffer, " \x80\xff`\\{},1\n");
    i80::Target(s.a).scan.input = s.a.src.LineBuffer;
    EXPECT_EQ(Scanner(s.a, 0), -1);
    EXPECT_EQ(Scanner(s.a, 0), T_comma);
}

TEST(Scanner, RawModeAndTheLabelColumnLookNothingUp) {
    Scan s;
    std::snprintf(s.a.src.LineBuffer, sizeof s.a.src.LineBuffer, "here there hl,5\n");
    i80::Target(s.a).scan.input = s.a.src.LineBuffer;
    // In operand mode too, a name in the first column is an identifier.
    EXPECT_EQ(Scanner(s.a, 0), T_identifier);
    EXPECT_EQ(i80::Target(s.a).scan.LabelColumn, 1);
    EXPECT_EQ(Scanner(s.a, 1), T_identifier);
    EXPECT_EQ(i80::Target(s.a).scan.LabelColumn, 0);
    EXPECT_STREQ(i80::Target(s.a).scan.Identifier, "there");
    EXPECT_EQ(Scanner(s.a, 1), T_hl);  // keywords keep their tokens in raw mode
    EXPECT_EQ(Scanner(s.a, 1), T_comma);
    EXPECT_EQ(Scanner(s.a, 1), T_number);  // numbers are pushed in every mode
    EXPECT_EQ(s.a.vs.DSP, 0);
    EXPECT_EQ(s.a.sym.Find("here"), nullptr);
    EXPECT_EQ(s.a.sym.Find("there"), nullptr);
}

TEST(Scanner, OtherKeywordsEndStructureMode) {
    Scan s;
    s.a.st.StructBusy = 1;
    EXPECT_EQ(s.Tokens("ds n,hi 2"), "69 5 44 3");
    EXPECT_EQ(s.a.st.StructBusy, 0);
    EXPECT_EQ(s.a.diag.NumErrors, 1u);
    EXPECT_NE(s.console.out.find("Invalid mnemonic."), std::string::npos) << s.console.out;
    // The error dropped the line: the next call reads a new one.
    EXPECT_EQ(i80::Target(s.a).scan.StateMachine, 0);
}

TEST(Scanner, CommentLine) {
    Scan s;
    EXPECT_EQ(s.Tokens("* 2"), "42 " + N(2) + " 3");  // not in the first column
    std::snprintf(s.a.src.LineBuffer, sizeof s.a.src.LineBuffer, "* whole line\n");
    i80::Target(s.a).scan.input = s.a.src.LineBuffer;
    EXPECT_EQ(Scanner(s.a, 1), T_newline);
}

}  // namespace

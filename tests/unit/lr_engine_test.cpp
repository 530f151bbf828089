// The LR engine over the real operand-grammar tables: token sequences go in,
// the actions run, the reported error and the result come out.
#include "core/lr_engine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/assembler.h"
#include "i80/grammar.h"
#include "i80/scanner.h"
#include "i80/statements.h"
#include "i80/target_state.h"
#include "i80/tokens.h"

namespace velk {
namespace {

using i80::kGrammar;
using Action = std::pair<int, int>;  // (action routine, argument)

// Terminal number of a name of the terminal table; a bare integer is taken
// as a raw token code (1000 end of input, 0 or negative invalid).
int TokenOf(const std::string& name) {
    char* end = nullptr;
    long raw = std::strtol(name.c_str(), &end, 10);
    // The whole name must have been read as a number, so "1000" and "-1" are codes while
    // "<number>" goes on to the table. The empty check is needed because strtol also stops at the
    // terminator of an empty string, which would pass as 0.
    if (!name.empty() && *end == '\0') return static_cast<int>(raw);
    for (int t = 0; t < kGrammar.terminalCount; ++t)
        if (name == kGrammar.terminalNames[t]) return t;
    // Records the failure without stopping the test; the 0 returned is an invalid token, so the
    // engine refuses the sequence as well.
    ADD_FAILURE() << "no terminal named " << name;
    return 0;
}

std::vector<int> Tokens(const std::string& text) {
    std::istringstream in(text);
    std::vector<int> tokens;
    // Names are split at white space, which is why the token lists below put blanks even around
    // single parentheses.
    for (std::string name; in >> name;) tokens.push_back(TokenOf(name));
    return tokens;
}

std::string Repeat(const std::string& text, int count) {
    // The blank after each copy keeps the copies apart as tokens: Repeat("(", 2) gives "( ( ", not
    // "((".
    std::string out;
    for (int i = 0; i < count; ++i) out += text + " ";
    return out;
}

// Feeds a fixed token list, records the actions and errors. Return passes
// its argument back, as the real routine does; one action can be made to
// fail with a chosen error number.
class FakeClient : public LrClient {
public:
    explicit FakeClient(std::vector<int> tokens) : tokens_(std::move(tokens)) {}

    int NextToken() override {
        // Past the end of the list each call reports end of input again and leaves next_ alone, so
        // TokensRead() counts only tokens from the list.
        if (next_ >= tokens_.size()) return 1000;
        return tokens_[next_++];
    }
    int RunAction(int action, int argument) override {
        // Recorded before the failure check, so an action that fails still appears in the list.
        actions.push_back({action, argument});
        if (action == failAction) return failResult;
        // A nonzero result stops the parse and becomes the error number. This is how a grammar
        // rule refuses a form: A_Return with argument 1 ends in error 1.
        return action == i80::A_Return ? argument : 0;
    }
    void ReportError(int number) override { errors.push_back(number); }

    std::vector<Action> actions;
    std::vector<int> errors;
    int failAction = -1;
    int failResult = 0;
    size_t TokensRead() const { return next_; }

private:
    std::vector<int> tokens_;
    size_t next_ = 0;
};

// One token sequence with its expected outcome. A refused sequence also lists the actions that ran
// before the error, which tells a refusal by A_Return from a plain syntax error, since both report
// 1.
struct ParseCase {
    const char* what;
    std::string tokens;
    int error;  // 0: accepted
    std::vector<Action> actions;
};

using namespace i80;

// Accepted sequences end in two line-end tokens, because the engine accepts only after seeing the
// token that follows the line end. In the actions, A_Binary 11 is addition, and A_SetRegister -1
// marks an operand that is a plain value and not a register. Thus "(n)+n" first runs the addition
// and then takes the immediate form with mark 0, where "(nn)" alone gets mark 2.
const ParseCase kCases[] = {
    {"ld a,(nn) is the absolute memory form",
     "<load> a , ( <number> ) <newline> <newline>", 0, {{A_Mark, 2}}},
    {"ld a,(n)+n is an immediate value",
     "<load> a , ( <number> ) + <number> <newline> <newline>", 0,
     {{A_Binary, 11}, {A_SetRegister, -1}, {A_Mark, 0}}},
    {"ld (ix-3),5 runs its actions bottom-up",
     "<load> ( ix - <number> ) , <number> <newline> <newline>", 0,
     {{A_SetRegister, 26}, {A_SetIndex, 2}, {A_SetRegister, -1}, {A_Mark, 7}}},
    {"jp (nn) is refused by Return 1", "<jump> ( <number> ) <newline>", 1,
     {{A_Return, 1}}},
    {"org (n) is refused by Return 1", "<expression> ( <number> ) <newline>", 1,
     {{A_Return, 1}}},
    {"org (n)+n is accepted",
     "<expression> ( <number> ) + <number> <newline> <newline>", 0,
     {{A_Binary, 11}, {A_Mark, 0}}},
    {"tstio (n) ending the line is refused", "<tstio> ( <number> ) <newline>",
     1, {{A_Return, 1}}},
    {"tstio (n),m takes (n) as a port",
     "<tstio> ( <number> ) , <number> <newline> <newline>", 0, {{A_Mark, 0}}},
    {"a string followed by a comma is a byte-list item",
     "<bytelist> <string> , <number> <newline> <newline>", 0, {}},
    {"a string followed by an operator is a character constant",
     "<bytelist> <string> + <number> <newline> <newline>", 0,
     {{A_MakeNumber, 0}, {A_Binary, 11}}},
    {"ret alone has no condition", "<ret> <newline> <newline>", 0,
     {{A_Condition, -1}}},
    {"ex af,af' is accepted", "<ex> af , <af'> <newline> <newline>", 0,
     {{A_Mark, 1}}},
    {"ex af,af has no shift and no reduction", "<ex> af , af <newline>", 1, {}},
    {"a structure block spans lines, empty member lines included",
     "<struct> <identifier> <newline2> db <identifier> <newline2> <newline2> "
     "end struct <newline> <newline>",
     0, {{A_StartStruct, 0}, {A_AddStruct, 1}, {A_StopStruct, 0}}},
    {"end of input inside a structure block",
     "<struct> <identifier> <newline2> db <identifier> <newline2> 1000", 1,
     {{A_StartStruct, 0}, {A_AddStruct, 1}}},
    {"an invalid token", "<load> a , -1", 2, {}},
    {"token 0 is invalid", "<expression> 0", 2, {}},
    // The deepest point is the push before reducing the innermost "( expr )":
    // the state of the class token, one per "(", the expression and ")".
    {"46 nested parentheses fit the 50 saved states",
     "<wordlist> " + Repeat("(", 46) + "<number> " + Repeat(")", 46) +
         "<newline> <newline>",
     0, {}},
    {"47 nested parentheses overflow the saved states",
     "<wordlist> " + Repeat("(", 47) + "<number> ) ", 5, {}},
    {"60 nested parentheses overflow the saved states",
     "<expression> " + Repeat("(", 60), 5, {}},
};

TEST(LrEngine, ParsesStatementsThroughTheGrammarTables) {
    for (const ParseCase& c : kCases) {
        SCOPED_TRACE(c.what);
        FakeClient client(Tokens(c.tokens));
        int result = LrParse(kGrammar, client);
        // The return value tells only success from failure; the number itself arrives through
        // ReportError, and comparing whole vectors also checks that it is reported just once.
        EXPECT_EQ(result, c.error == 0 ? 0 : 1);
        EXPECT_EQ(client.errors, c.error == 0 ? std::vector<int>{}
                                              : std::vector<int>{c.error});
        EXPECT_EQ(client.actions, c.actions);
    }
}

TEST(LrEngine, AcceptsOnTheTokenAfterTheLineEnd) {
    // The final number belongs to whatever follows the statement and must stay unread.
    FakeClient client(Tokens("<blank> <newline> <newline> <number>"));
    EXPECT_EQ(LrParse(kGrammar, client), 0);
    EXPECT_EQ(client.TokensRead(), 3u);  // the statement's tokens, no more
}

TEST(LrEngine, ActionErrorStopsTheParseWithThatNumber) {
    FakeClient client(
        Tokens("<expression> <number> / <number> + <number> <newline> "
               "<newline>"));
    // Division is reduced before the addition to its right, so the first A_Binary carries 14. Its
    // failure must keep the addition, A_Binary 11, from running at all.
    client.failAction = A_Binary;
    client.failResult = 12;
    EXPECT_EQ(LrParse(kGrammar, client), 1);
    EXPECT_EQ(client.errors, std::vector<int>{12});
    EXPECT_EQ(client.actions, (std::vector<Action>{{A_Binary, 14}}));
}

// A memo of earlier parses must change nothing: every case parsed along the
// paths that the cases before it left (each case twice, so that the second
// time follows its own path to the end) gives the plain engine's result,
// reports, actions and tokens read, and so does an action failing on a
// known path.
TEST(LrEngine, MemoOfEarlierParsesGivesThePlainParse) {
    LrMemo memo;
    for (int round = 0; round < 2; ++round) {
        for (const ParseCase& c : kCases) {
            for (int again = 0; again < 2; ++again) {
                SCOPED_TRACE(std::string(c.what) + (again ? ", again" : ""));
                FakeClient plain(Tokens(c.tokens)), memoised(Tokens(c.tokens));
                const int expected = LrParse(kGrammar, plain);
                EXPECT_EQ(LrParseWith(kGrammar, memoised, memo), expected);
                EXPECT_EQ(memoised.errors, plain.errors);
                EXPECT_EQ(memoised.actions, plain.actions);
                EXPECT_EQ(memoised.TokensRead(), plain.TokensRead());
            }
        }
    }
    const std::string line = "<expression> <number> / <number> + <number> <newline> <newline>";
    FakeClient learn(Tokens(line));
    EXPECT_EQ(LrParseWith(kGrammar, learn, memo), 0);
    FakeClient failing(Tokens(line));
    failing.failAction = A_Binary;
    failing.failResult = 12;
    EXPECT_EQ(LrParseWith(kGrammar, failing, memo), 1);
    EXPECT_EQ(failing.errors, std::vector<int>{12});
    EXPECT_EQ(failing.actions, (std::vector<Action>{{A_Binary, 14}}));
}

// A memo that keeps meeting new shapes gives up after a few hundred
// statements; one of a few repeated shapes does not. Either way the parses
// stay the plain engine's.
TEST(LrEngine, MemoOfEndlessShapesRetiresAndParsesStayThePlainParse) {
    auto same = [](LrMemo& memo, const std::string& line) {
        FakeClient plain(Tokens(line)), memoised(Tokens(line));
        const int expected = LrParse(kGrammar, plain);
        EXPECT_EQ(LrParseWith(kGrammar, memoised, memo), expected) << line;
        EXPECT_EQ(memoised.actions, plain.actions) << line;
        EXPECT_EQ(memoised.errors, plain.errors) << line;
    };
    LrMemo memo;
    const char* shapes[] = {"<load> a , b", "<load> ( ix + <number> ) , a", "<op8> <number>", "<blank>",
                            "<wordlist> <number> , <number> * <number>"};
    for (int i = 0; i < 1000; ++i) same(memo, std::string(shapes[i % 5]) + " <newline> <newline>");
    EXPECT_FALSE(memo.Retired());
    // The low bits of the number choose the first operands, so that the
    // shapes part at once.
    for (int i = 0; i < 600; ++i) {
        std::string line = "<wordlist> <number>";
        for (int k = 0; k < 12; ++k) line += (i >> k & 1) ? " * ( <number> - <number> )" : " + <number>";
        same(memo, line + " <newline> <newline>");
    }
    EXPECT_TRUE(memo.Retired());
    for (int i = 0; i < 10; ++i) same(memo, std::string(shapes[i % 5]) + " <newline> <newline>");
}

// The real parser over scanned operands: what the grammar's actions leave
// for the handlers. Each entry is written kind:value, bottom to top.
struct Operands {
    // Kind 1 is a number, 2 a string and 5 a register. For "(ix-3),5" the stack is 1:-3 5:26 1:5
    // 5:-1: the displacement, the index register, the immediate value and the -1 that marks it as
    // immediate.
    std::string stack;
    int marker;
    int condition;
};

Operands ParseOperands(int classToken, const char* operands) {
    StringConsole console;
    MemoryFileSystem fs;
    Assembler a(kVelkProfile, console, fs);
    a.opt.ExtInstr = 2;
    std::snprintf(a.src.LineBuffer, sizeof a.src.LineBuffer, " %s\n", operands);
    Target(a).scan.input = a.src.LineBuffer;
    Target(a).scan.Feed = classToken;
    a.vs.Marker = -99;
    Target(a).parse.ConditionCode = -99;
    Operands out{"", 0, 0};
    if (i80::Parser(a) != 0) return {"failed: " + console.out, 0, 0};
    for (int i = 0; i <= a.vs.DSP; ++i) {
        const ValueEntry& e = a.vs.At(i);
        if (!out.stack.empty()) out.stack += ' ';
        out.stack += std::to_string(e.kind) + ":" + (e.kind == KString ? e.text : std::to_string(e.value));
    }
    out.marker = a.vs.Marker;
    out.condition = Target(a).parse.ConditionCode;
    return out;
}

TEST(LrEngine, OperandLayoutsLeftForTheHandlers) {
    // The handlers tell operand forms apart by marker and condition. A jump with a condition has
    // marker 0 and one without has marker 1 and leaves the condition unset, but a call without a
    // condition sets it to -1. Constant parts are already folded: "(1)+2" leaves 3, and "'a'+1"
    // leaves 97 + 1 = 98.
    struct Case {
        int classToken;
        const char* operands;
        const char* stack;
        int marker, condition;  // -99: not set by the statement
    } cases[] = {
        {T_load, "(ix-3),5", "1:-3 5:26 1:5 5:-1", 7, -99},
        {T_load, "a,(iy)", "1:0 5:27", 0, -99},  // the a of ld a,... pushes nothing
        {T_load, "a,(bc)", "5:8", 1, -99},
        {T_load, "a,[hl]", "5:6", 0, -99},
        {T_load, "a,(1234)", "1:1234", 2, -99},
        {T_load, "a,(1)+2", "1:3 5:-1", 0, -99},
        {T_load, "hl,(1)", "5:12 1:1", 11, -99},
        {T_jump, "(hl)", "5:12", 2, -99},
        {T_jump, "nz,7", "1:7", 0, 0},
        {T_jump, "7", "1:7", 1, -99},
        {T_ret, "", "", -99, -1},
        {T_ret, "po", "", -99, 4},
        {T_ret, "nv", "", -99, 4},
        {T_ret, "s", "", -99, 7},
        {T_call, "c,5", "1:5", 0, 3},
        {T_call, "5", "1:5", 0, -1},
        {T_pushregs, "bc,de,hl", "5:10 5:11 5:12", -99, -99},
        {T_popregs, "af,ix", "5:13 5:30", -99, -99},
        {T_ex, "af,af'", "", 1, -99},
        {T_bytelist, "'ab',1", "2:ab 1:1", -99, -99},
        {T_bytelist, "'a'+1", "1:98", -99, -99},
        {T_wordlist, "1,$,3", "1:1 1:0 1:3", -99, -99},
        {T_optexpr, "", "", 0, -99},
        {T_optexpr, "4", "1:4", 1, -99},
        {T_set, "3,(hl)", "1:3 5:6", 1, -99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operands);
        Operands got = ParseOperands(c.classToken, c.operands);
        EXPECT_EQ(got.stack, c.stack);
        EXPECT_EQ(got.marker, c.marker);
        EXPECT_EQ(got.condition, c.condition);
    }
}

}  // namespace
}  // namespace velk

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

#include "i80/grammar.h"

namespace velk {
namespace {

using i80::kGrammar;
using Action = std::pair<int, int>;  // (action routine, argument)

// Terminal number of a name of the terminal table; a bare integer is taken
// as a raw token code (1000 end of input, 0 or negative invalid).
int TokenOf(const std::string& name) {
    char* end = nullptr;
    long raw = std::strtol(name.c_str(), &end, 10);
    if (!name.empty() && *end == '\0') return static_cast<int>(raw);
    for (int t = 0; t < kGrammar.terminalCount; ++t)
        if (name == kGrammar.terminalNames[t]) return t;
    ADD_FAILURE() << "no terminal named " << name;
    return 0;
}

std::vector<int> Tokens(const std::string& text) {
    std::istringstream in(text);
    std::vector<int> tokens;
    for (std::string name; in >> name;) tokens.push_back(TokenOf(name));
    return tokens;
}

std::string Repeat(const std::string& text, int count) {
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
        if (next_ >= tokens_.size()) return 1000;
        return tokens_[next_++];
    }
    int RunAction(int action, int argument) override {
        actions.push_back({action, argument});
        if (action == failAction) return failResult;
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

struct ParseCase {
    const char* what;
    std::string tokens;
    int error;  // 0: accepted
    std::vector<Action> actions;
};

using namespace i80;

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
        EXPECT_EQ(result, c.error == 0 ? 0 : 1);
        EXPECT_EQ(client.errors, c.error == 0 ? std::vector<int>{}
                                              : std::vector<int>{c.error});
        EXPECT_EQ(client.actions, c.actions);
    }
}

TEST(LrEngine, AcceptsOnTheTokenAfterTheLineEnd) {
    FakeClient client(Tokens("<blank> <newline> <newline> <number>"));
    EXPECT_EQ(LrParse(kGrammar, client), 0);
    EXPECT_EQ(client.TokensRead(), 3u);  // the statement's tokens, no more
}

TEST(LrEngine, ActionErrorStopsTheParseWithThatNumber) {
    FakeClient client(
        Tokens("<expression> <number> / <number> + <number> <newline> "
               "<newline>"));
    client.failAction = A_Binary;
    client.failResult = 12;
    EXPECT_EQ(LrParse(kGrammar, client), 1);
    EXPECT_EQ(client.errors, std::vector<int>{12});
    EXPECT_EQ(client.actions, (std::vector<Action>{{A_Binary, 14}}));
}

}  // namespace
}  // namespace velk

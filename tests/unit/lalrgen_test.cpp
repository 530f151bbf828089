// The tables lalrgen generated from grammar.txt: numbering shared with the
// scanner and the actions, and the structural properties the engine relies
// on (sorted shifts, slices in range, reductions only where they decide).
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "core/lr_tables.h"
#include "i80/grammar.h"
#include "i80/tokens.h"

namespace velk::i80 {
namespace {

TEST(GrammarTables, TerminalNamesFollowTheTokenNumbers) {
    // Fatal, because the checks below index terminalNames by token number and could read past the
    // table if the counts differed.
    ASSERT_EQ(kGrammar.terminalCount, TerminalCount);
    // Angle brackets mark terminals named by kind rather than by their spelling; the others carry
    // the text as written in a source. The samples are spread over the numbering, so a shifted
    // token would show.
    const std::pair<int, const char*> kNames[] = {
        {T_error, "<error>"},   {T_number, "<number>"},
        {T_newline, "<newline>"}, {T_identifier, "<identifier>"},
        {T_struct_class, "<struct>"}, {T_expression, "<expression>"},
        {T_tstio, "<tstio>"},   {T_afprime, "<af'>"},
        {T_not, "!"},           {T_dollar, "$"},
        {T_rparen, ")"},        {T_comma, ","},
        {T_colon, ":"},         {T_assign, "="},
        {T_caret, "^"},         {T_a, "a"},
        {T_end, "end"},         {T_struct, "struct"},
        {T_z, "z"},             {T_bar, "|"},
        {T_barbar, "||"},       {T_tilde, "~"},
    };
    for (auto [token, name] : kNames)
        EXPECT_STREQ(kGrammar.terminalNames[token], name) << "token " << token;
    // Keyword tokens form one unbroken range in strictly ascending strcmp order, so a new keyword
    // has to be numbered at its sorted place. The loop stops before LastKeyword because it
    // compares with the next name.
    for (int t = FirstKeyword; t < LastKeyword; ++t)  // the scanner bisects
        EXPECT_LT(std::strcmp(kGrammar.terminalNames[t],
                              kGrammar.terminalNames[t + 1]), 0) << t;
}

TEST(GrammarTables, RulesCarryLengthLeftSideAndAction) {
    // These counts pin the present grammar and change when it does. They are fatal because the
    // checks below reach the last entries, rule 224 of 225 and nonterminal 60 of 61.
    ASSERT_EQ(kGrammar.stateCount, 396);
    ASSERT_EQ(kGrammar.ruleCount, 225);
    ASSERT_EQ(kGrammar.nonterminalCount, 61);
    EXPECT_STREQ(kGrammar.nonterminalNames[0], "line");
    EXPECT_STREQ(kGrammar.nonterminalNames[60], "primary");
    struct Expected { int rule, length; const char* lhs; int action, argument; };
    // Rule numbers are positions in the grammar, so inserting a rule moves the later rows. Length
    // counts the symbols on the right side; 0 is an empty rule, such as an opt_a that is left out.
    const Expected kRules[] = {
        {0, 2, "line", A_None, 0},
        {7, 6, "operands", A_None, 0},
        {34, 0, "opt_a", A_None, 0},
        {59, 0, "opt_cond", A_Condition, -1},
        {77, 3, "ld_operands", A_Mark, 2},
        {101, 1, "src8_plain", A_SetRegister, -1},
        {153, 5, "mem_reg", A_SetIndex, 2},
        {159, 3, "imm", A_Return, 1},
        {164, 1, "struct_end", A_StopStruct, 0},
        {173, 4, "struct_member", A_AddStruct, 3},
        {188, 3, "lor_expr", A_Binary, 16},
        {219, 2, "unary_expr", A_Unary, 2},
        {222, 1, "primary", A_MakeNumber, 0},
        {224, 1, "primary", A_PushLocation, 0},
    };
    for (const Expected& e : kRules) {
        const LrRule& rule = kGrammar.rules[e.rule];
        SCOPED_TRACE("rule " + std::to_string(e.rule));
        EXPECT_EQ(rule.length, e.length);
        EXPECT_STREQ(kGrammar.nonterminalNames[rule.lhs], e.lhs);
        EXPECT_EQ(rule.action, e.action);
        EXPECT_EQ(rule.argument, e.argument);
    }
}

// Scans the state's slice one by one rather than bisecting, so the answer stays right even if the
// sort order that StatesAreWellFormed checks is broken.
bool Shifts(const LrState& state, int token) {
    for (int i = 0; i < state.shiftCount; ++i)
        if (kGrammar.shifts[state.shiftBegin + i].token == token) return true;
    return false;
}

TEST(GrammarTables, StatesAreWellFormed) {
    int accepting = 0;
    // Collects the lookahead of each explicit reduction over all states, for the comparison after
    // the loop.
    std::set<int> explicitLookaheads;
    for (int s = 0; s < kGrammar.stateCount; ++s) {
        const LrState& state = kGrammar.states[s];
        SCOPED_TRACE("state " + std::to_string(s));
        for (int i = 0; i < state.shiftCount; ++i) {
            const LrShift& shift = kGrammar.shifts[state.shiftBegin + i];
            EXPECT_LT(shift.target, kGrammar.stateCount);
            EXPECT_TRUE(shift.token > 0 && shift.token < TerminalCount);
            if (i > 0) {  // the engine bisects the shifts
                // Strictly ascending also rules out two shifts on one token, which would make the
                // next state ambiguous.
                EXPECT_LT(kGrammar.shifts[state.shiftBegin + i - 1].token,
                          shift.token);
            }
        }
        for (int i = 0; i < state.gotoCount; ++i) {
            const LrGoto& entry = kGrammar.gotos[state.gotoBegin + i];
            EXPECT_LT(entry.nonterminal, kGrammar.nonterminalCount);
            EXPECT_LT(entry.target, kGrammar.stateCount);
        }
        for (int i = 0; i < state.reduceCount; ++i) {
            const LrReduce& reduce = kGrammar.reduces[state.reduceBegin + i];
            // Rule 0 may stand only as a state's default, where it is counted as accepting below.
            EXPECT_GT(reduce.rule, 0);
            // An entry equal to the default would decide nothing, since the state reduces by that
            // rule anyway.
            EXPECT_NE(reduce.rule, state.defaultRule);
            // A token found in both lists would leave the choice between shifting and reducing
            // open.
            EXPECT_FALSE(Shifts(state, reduce.token));  // no shift-reduce
            explicitLookaheads.insert(reduce.token);
        }
        // Explicit reductions exist only beside a default rule: they pick out the lookaheads that
        // need a different rule from it.
        EXPECT_TRUE(state.reduceCount == 0 || state.defaultRule > 0);
        // The lowest value, -1, is no rule number and marks a state without a default.
        EXPECT_TRUE(state.defaultRule >= -1 &&
                    state.defaultRule < kGrammar.ruleCount);
        if (state.defaultRule == 0) ++accepting;
    }
    // Exactly one state may complete rule 0, whose left side is line; with none, no statement
    // could be accepted.
    EXPECT_EQ(accepting, 1);
    // The grammar's choices are all made at a comma or the line end.
    EXPECT_EQ(explicitLookaheads, (std::set<int>{T_newline, T_comma}));
}

}  // namespace
}  // namespace velk::i80

// The table-driven LR engine. The current state is held apart from the
// saved states; the saved states live in a fixed array on the call stack,
// so a parse allocates nothing.
#include "core/lr_engine.h"

namespace velk {
namespace {

constexpr int kSyntaxError = 1;
constexpr int kInvalidFormat = 2;
constexpr int kStackOverflow = 5;

// Shift target of `state` on `token`, or -1. The generator lists each
// state's shifts in ascending token order.
int FindShift(const LrTables& tables, const LrState& state, int token) {
    const LrShift* low = tables.shifts + state.shiftBegin;
    const LrShift* high = low + state.shiftCount;
    while (low < high) {
        const LrShift* middle = low + (high - low) / 2;
        if (middle->token < token)
            low = middle + 1;
        else
            high = middle;
    }
    if (low != tables.shifts + state.shiftBegin + state.shiftCount &&
        low->token == token)
        return low->target;
    return -1;
}

// The explicit reduction of `state` on `token`, else its default rule.
int ChooseRule(const LrTables& tables, const LrState& state, int token) {
    const LrReduce* reduce = tables.reduces + state.reduceBegin;
    for (int i = 0; i < state.reduceCount; ++i, ++reduce)
        if (reduce->token == token) return reduce->rule;
    return state.defaultRule;
}

int FindGoto(const LrTables& tables, int origin, int nonterminal) {
    const LrState& state = tables.states[origin];
    const LrGoto* entry = tables.gotos + state.gotoBegin;
    for (int i = 0; i < state.gotoCount; ++i, ++entry)
        if (entry->nonterminal == nonterminal) return entry->target;
    return -1;
}

class Parse {
public:
    Parse(const LrTables& tables, LrClient& client)
        : tables_(tables), client_(client) {}

    int Run() {
        for (;;) {
            int token = client_.NextToken();
            if (token <= 0) return Fail(kInvalidFormat);
            int result = Consume(token);
            if (result >= 0) return result;
        }
    }

private:
    // Reduces until `token` is shifted (-1: read the next token), the
    // statement is accepted (0) or the parse failed (1).
    int Consume(int token) {
        for (;;) {
            const LrState& state = tables_.states[current_];
            int target = FindShift(tables_, state, token);
            if (target >= 0) {
                if (!Push()) return Fail(kStackOverflow);
                current_ = target;
                return -1;
            }
            int rule = ChooseRule(tables_, state, token);
            if (rule == 0) return 0;
            if (rule < 0 || rule >= tables_.ruleCount) return Fail(kSyntaxError);
            int result = Reduce(tables_.rules[rule]);
            if (result != 0) return Fail(result);
        }
    }

    // Runs the rule's action, then replaces its phrase by the goto on its
    // left-hand side from the state that began the phrase.
    int Reduce(const LrRule& rule) {
        if (rule.action != 0) {
            int result = client_.RunAction(rule.action, rule.argument);
            if (result != 0) return result;
        }
        if (!Push()) return kStackOverflow;
        if (rule.length >= saved_) return kSyntaxError;  // tables out of step
        saved_ -= rule.length;
        int target = FindGoto(tables_, stack_[saved_ - 1], rule.lhs);
        if (target < 0) return kSyntaxError;
        current_ = target;
        return 0;
    }

    bool Push() {
        if (saved_ >= LrMaxSavedStates) return false;
        stack_[saved_++] = current_;
        return true;
    }

    int Fail(int error) {
        client_.ReportError(error);
        return 1;
    }

    const LrTables& tables_;
    LrClient& client_;
    int current_ = 0;
    int saved_ = 0;
    int stack_[LrMaxSavedStates];
};

}  // namespace

int LrParse(const LrTables& tables, LrClient& client) {
    return Parse(tables, client).Run();
}

}  // namespace velk

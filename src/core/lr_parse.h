// The LR engine's parse loop, for any client with the LrClient members
// (NextToken, RunAction, ReportError). The current state is held apart from
// the saved states; the saved states live in a fixed array on the call
// stack, so a parse allocates nothing. A final client class lets the
// compiler call its members directly.
#pragma once

#include <cstdint>

#include <vector>

#include "core/error_numbers.h"
#include "core/lr_memo.h"
#include "core/lr_tables.h"

namespace velk {

inline constexpr int LrMaxSavedStates = 50;

namespace lr {

template <typename Client>
class LrParser {
public:
    LrParser(const LrTables& tables, Client& client)
        : tables_(tables), client_(client) {}

    int Run() {
        for (;;) {
            int token = client_.NextToken();
            if (token <= 0) return Fail(kInvalidFormat);
            int result = Consume(token);
            if (result >= 0) return result;
        }
    }

    // The same parse, along the paths of `memo` as far as they reach; the
    // rest is worked out from the tables and added to the memo.
    int Run(LrMemo& memo) {
        if (!memo.Pays()) return Run();
        uint32_t node = LrMemo::kRoot;
        for (;;) {
            const int token = client_.NextToken();
            if (token <= 0) return Fail(kInvalidFormat);
            const uint32_t child = memo.Find(node, token);
            if (child == LrMemo::kNone) return Extend(memo, node, token);
            const LrMemo::Node& n = memo.At(child);
            const LrMemo::Action* actions = memo.Actions(n);
            for (unsigned i = 0; i < n.actionCount; ++i) {
                const int result = client_.RunAction(actions[i].action, actions[i].argument);
                if (result != 0) return Fail(result);
            }
            if (n.accepts) return 0;
            node = child;
        }
    }

private:
    // Goes on from the engine state of `node` with `token`, recording each
    // step that succeeds as a new node while the memo has room.
    int Extend(LrMemo& memo, uint32_t node, int token) {
        const LrMemo::Node& at = memo.At(node);
        const uint16_t* states = memo.States(at);
        saved_ = at.stateCount - 1;
        for (int i = 0; i < saved_; ++i) stack_[i] = states[i];
        current_ = states[saved_];
        for (;;) {
            if (memo.Full()) {
                recording_ = nullptr;
                const int result = Consume(token);
                if (result >= 0) return result;
                return Run();
            }
            recording_ = &memo.Recording();
            const auto first = static_cast<uint32_t>(recording_->size());
            const int result = Consume(token);
            recording_ = nullptr;
            if (result == 1) {
                memo.Drop(first);
                return 1;
            }
            node = memo.Add(node, token, first, result == 0, stack_, saved_, current_);
            if (result == 0) return 0;
            token = client_.NextToken();
            if (token <= 0) return Fail(kInvalidFormat);
        }
    }

    // Reduces until `token` is shifted (-1: read the next token), the
    // statement is accepted (0) or the parse failed (1).
    [[gnu::always_inline]] int Consume(int token) {
        const bool dense = token < tables_.terminalCount;
        const int16_t* const actions = tables_.actionTable;
        const int16_t* const gotos = tables_.gotoTable;
        const int terminals = tables_.terminalCount, nonterminals = tables_.nonterminalCount;
        for (;;) {
            int rule;
            if (dense) {
                const int action = actions[current_ * terminals + token];
                if (action > 0) {
                    if (!Push()) return Fail(kStackOverflow);
                    current_ = action;
                    return -1;
                }
                if (action <= -1000) {
                    // A rule of one symbol without action: the saved state
                    // below is the origin, the pushed state is dropped again,
                    // and the chain of such rules that follows is one step.
                    if (saved_ >= LrMaxSavedStates) return Fail(kStackOverflow);
                    const int id = tables_.gotoIdTable[stack_[saved_ - 1] * nonterminals + (-action - 1000)];
                    if (id < 0) return Fail(kSyntax);
                    current_ = tables_.chainTable[id * terminals + token];
                    continue;
                }
                rule = action == 0 ? -1 : -action - 1;
            } else {
                // The end of all input (1000) has no shift anywhere.
                rule = tables_.states[current_].defaultRule;
            }
            if (rule == 0) return 0;
            if (rule < 0 || rule >= tables_.ruleCount) return Fail(kSyntax);
            const LrRule& r = tables_.rules[rule];
            if (r.action != 0) {
                if (recording_) recording_->push_back({r.action, r.argument});
                int result = client_.RunAction(r.action, r.argument);
                if (result != 0) return Fail(result);
            }
            // Push the current state, drop the phrase's saved states and go
            // from the state that began the phrase; done without writing
            // the slots that the drop discards at once.
            if (saved_ >= LrMaxSavedStates) return Fail(kStackOverflow);
            int origin;
            if (r.length == 0) {
                stack_[saved_++] = current_;
                origin = current_;
            } else {
                if (r.length > saved_) return Fail(kSyntax);  // tables out of step
                saved_ -= r.length - 1;
                origin = stack_[saved_ - 1];
            }
            const int direct = gotos[origin * nonterminals + r.lhs];
            if (direct < 0) return Fail(kSyntax);
            int target = direct;
            if (dense) {
                // The one-symbol rules that follow are taken in one step; each
                // of them would have pushed the current state first.
                target = tables_.chainTable[tables_.gotoIdTable[origin * nonterminals + r.lhs] * terminals + token];
                if (target != direct && saved_ >= LrMaxSavedStates) return Fail(kStackOverflow);
            }
            current_ = target;
        }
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
    Client& client_;
    int current_ = 0;
    int saved_ = 0;
    int stack_[LrMaxSavedStates];
    std::vector<LrMemo::Action>* recording_ = nullptr;
};

}  // namespace lr

// Parses one statement starting in state 0. Returns 0 when the statement was
// accepted, 1 when it failed (the error has been reported).
template <typename Client>
int LrParseWith(const LrTables& tables, Client& client) {
    return lr::LrParser<Client>(tables, client).Run();
}

// The same along the paths of earlier parses kept in `memo`, which grows by
// what this parse adds. A memo serves one set of tables only.
template <typename Client>
int LrParseWith(const LrTables& tables, Client& client, LrMemo& memo) {
    return lr::LrParser<Client>(tables, client).Run(memo);
}

}  // namespace velk

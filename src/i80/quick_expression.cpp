#include "i80/quick_expression.h"

#include <array>
#include <cstdint>

#include "core/assembler.h"
#include "i80/scanner.h"
#include "i80/target_state.h"
#include "i80/tokens.h"

namespace velk::i80 {

namespace {

struct BinaryOperator {
    int8_t binding = 0;  // 0: not a binary operator; higher binds tighter
    int8_t code = 0;     // Binary's operator code
};

// The operator levels of the expression grammar, loosest first; every level
// groups from the left.
constexpr BinaryOperator OperatorOfSwitch(int token) {
    switch (token) {
    case T_barbar: return {1, 16};
    case T_andand: return {2, 17};
    case T_bar: return {3, 0};
    case T_caret: return {4, 1};
    case T_amp: return {5, 2};
    case T_assign: return {6, 3};
    case T_ne: return {6, 4};
    case T_lt: return {7, 5};
    case T_gt: return {7, 6};
    case T_le: return {7, 7};
    case T_ge: return {7, 8};
    case T_shl: return {8, 9};
    case T_shr: return {8, 10};
    case T_plus: return {9, 11};
    case T_minus: return {9, 12};
    case T_star: return {10, 13};
    case T_slash: return {10, 14};
    case T_percent: return {10, 15};
    default: return {0, 0};
    }
}

// The same as a table by token (tokens are below 128; others are none).
constexpr std::array<BinaryOperator, 128> kOperators = [] {
    std::array<BinaryOperator, 128> t{};
    for (int i = 0; i < 128; ++i) t[static_cast<size_t>(i)] = OperatorOfSwitch(i);
    return t;
}();

BinaryOperator OperatorOf(int token) {
    return static_cast<unsigned>(token) < kOperators.size() ? kOperators[static_cast<size_t>(token)] : BinaryOperator{};
}

class Reader {
public:
    explicit Reader(Assembler& a) : a_(a) {}

    bool Expression() {
        if (!Operand()) return false;
        return Climb(1);
    }
    int token() const { return token_; }
    bool Next() {
        // Each token pushes at most one value: stop well before the value
        // stack could be full, whose report belongs to the parser.
        if (a_.vs.DSP + 2 >= kDataStackSize) return false;
        token_ = HasFeed(Target(a_).scan) ? TakeFeed(a_) : Scanner(a_, 0);
        return true;
    }

private:
    // unary_expr, with the token after it read.
    bool Operand() {
        if (!Next()) return false;
        switch (token_) {
        case T_plus:
            return Primary();
        case T_minus:
            return Primary() && Unary(a_, 0) == 0;
        case T_not:
            return ++unary_ <= kMaxUnary && Operand() && Unary(a_, 1) == 0;
        case T_tilde:
            return ++unary_ <= kMaxUnary && Operand() && Unary(a_, 2) == 0;
        default:
            return PrimaryHere();
        }
    }
    bool Primary() { return Next() && PrimaryHere(); }
    // A number (names arrive as numbers) or the location counter.
    bool PrimaryHere() {
        if (token_ == T_dollar || token_ == T_star) {
            if (PushLocation(a_, 0) != 0) return false;
        } else if (token_ != T_number) {
            return false;
        }
        return Next();
    }
    // Applies every operator binding at least `binding` to the value on the
    // stack and the operands that follow.
    bool Climb(int binding) {
        for (;;) {
            const BinaryOperator op = OperatorOf(token_);
            if (op.binding == 0 || op.binding < binding) return true;
            if (!Operand()) return false;
            for (;;) {
                const BinaryOperator tighter = OperatorOf(token_);
                if (tighter.binding <= op.binding) break;
                if (!Climb(tighter.binding)) return false;
            }
            if (Binary(a_, op.code) != 0) return false;
        }
    }

    // Every pending operator holds a state on the parser's stack, which has
    // room for LrMaxSavedStates. Binary operators nest only as deep as there
    // are binding levels; an expression with more unary operators than a
    // safe margin below that is left to the parser, which reports an
    // overflow where there is one.
    static constexpr int kMaxUnary = 16;

    Assembler& a_;
    int token_ = 0;
    int unary_ = 0;  // ! and ~ read so far
};

}  // namespace

bool QuickExpression(Assembler& a) {
    ScannerState& s = Target(a).scan;
    const ScannerState::Position saved = s.Save();
    const StatementReads::Saved reads = a.reads.Save();
    const size_t uses = a.observer ? a.observer->ReferenceCount() : 0;
    Reader r(a);
    if (r.Next() && r.token() == T_expression && r.Expression() && r.token() == T_newline) {
        Mark(a, 0);
        return true;
    }
    s.Restore(saved);
    a.reads.Restore(reads);
    if (a.observer) [[unlikely]]
        a.observer->ForgetReferences(uses);
    a.vs.Clear();
    return false;
}

}  // namespace velk::i80

// The LR engine's client for one statement: tokens from the scanner in
// operand mode, the grammar's actions, and error reports.
#include "core/assembler.h"
#include "core/lr_engine.h"
#include "core/macros.h"
#include "i80/grammar.h"
#include "i80/operands.h"
#include "i80/scanner.h"
#include "i80/statements.h"
#include "i80/target_state.h"

namespace velk::i80 {

namespace {

using Action = int (*)(Assembler&, int);

constexpr Action kActions[A_Count] = {
    nullptr,      Mark,      Condition, SetRegister, SetIndex, Return,     StartStruct,
    StopStruct,   AddStruct, PadStruct, Unary,       Binary,   MakeNumber, PushLocation,
};

class StatementClient final : public LrClient {
public:
    explicit StatementClient(Assembler& a) : a_(a) {}
    int NextToken() override { return HasFeed(Target(a_).scan) ? TakeFeed(a_) : Scanner(a_, 0); }
    int RunAction(int action, int argument) override {
        if (action <= 0 || action >= A_Count) return 0;
        return kActions[action](a_, argument);
    }
    void ReportError(int number) override {
        if (Target(a_).scan.overflowReported) {
            // The scanner has reported the full value stack already.
            Target(a_).scan.overflowReported = 0;
            return;
        }
        Error(a_, number);
    }

private:
    Assembler& a_;
};

}  // namespace

int Parser(Assembler& a) {
    StatementClient client(a);
    if (a.opt.fastPaths.On(FastPath::Memo)) return LrParseWith(kGrammar, client, Target(a).parse.parseMemo);
    return LrParseWith(kGrammar, client);
}

}  // namespace velk::i80

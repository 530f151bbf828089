// The statement at hand, as every target shares it: its label, the value it
// shows in the listing's value form, its cycle count and its flags.
#pragma once

#include <cstdint>
#include <string>

namespace velk {

struct StatementState {
    std::string Label;
    uint32_t LabelHash = 0;  // its symbol-table hash, taken when it was read
    // The statement gives a value of its own (equates, org, end): the listing
    // shows LabelValue in the value form instead of the location.
    int HasLabel = 0;
    int symType = 0;  // the symbol flags its label gets
    int Cycles = 0;
    // The value of the latest label or value form; a later statement that
    // sets HasLabel without a value of its own is listed with it.
    int32_t LabelValue = 0;
    int InMacroLine = 0;  // the line comes from a macro expansion
    // A structure definition is open: its lines are member definitions.
    int StructBusy = 0;
    bool warns = false;  // the statement warns in pass 2
    // The error count when the statement began (a statement with a report
    // is neither kept for pass 2 nor taken as the result of others).
    unsigned errorsAtStart = 0;
};

}  // namespace velk

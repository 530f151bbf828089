// The table-driven LR engine. It runs one statement's parse over tables
// produced from a grammar file and calls back for tokens, actions and errors.
#pragma once

#include "core/lr_parse.h"
#include "core/lr_tables.h"

namespace velk {

class LrClient {
public:
    virtual ~LrClient() = default;
    // Next token of the statement: a terminal number, 1000 at the end of all
    // input, or 0/negative for an invalid token.
    virtual int NextToken() = 0;
    // Runs the action routine `action` (1..n) with its argument; returns 0 or
    // an error number.
    virtual int RunAction(int action, int argument) = 0;
    // Reports error `number` (the engine's own and the actions' errors).
    virtual void ReportError(int number) = 0;
};

// Parses one statement starting in state 0. Returns 0 when the statement was
// accepted, 1 when it failed (the error has been reported).
int LrParse(const LrTables& tables, LrClient& client);

}  // namespace velk

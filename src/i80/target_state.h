// The 8080 family's part of the run context: the scanner's state and what
// its statements keep.
#pragma once

#include "i80/scanner.h"
#include "i80/statements.h"
#include "i80/target.h"

namespace velk::i80 {

struct TargetState {
    ScannerState scan;
    ParseState parse;
};

}  // namespace velk::i80

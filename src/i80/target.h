// What the target-independent core needs of the target, the 8080 family:
// the core includes this header and no other of src/i80.
//   - its state in the run context: the scanner and the statement processor;
//   - the statement loop that reads a pass, and the processor selection;
//   - the program's name, its source extensions and its option letters;
//   - the message texts of the error numbers;
//   - the scanner's tokens and word comparison, which the macro processor
//     uses to read macro headers and bodies.
#pragma once

#include "i80/cpu.h"
#include "i80/keywords.h"
#include "i80/messages.h"
#include "i80/scanner.h"
#include "i80/statements.h"
#include "i80/tokens.h"

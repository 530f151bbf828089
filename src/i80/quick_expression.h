// A direct reading of the operand of an equate: the common expression of
// numbers, names, `$` and binary operators, evaluated with the grammar's own
// actions in the grammar's order, without the LR engine's chain of
// reductions per operand.
#pragma once

namespace velk {
class Assembler;
}

namespace velk::i80 {

// With the statement's class token fed to the scanner: true when the rest of
// the line was an expression of that common form, its value now on the
// value stack and the line end read, as the parser would leave them. False
// when the line holds anything else; the scanner and the value stack are
// then as they were, and the parser reads the line (reporting what it must).
bool QuickExpression(Assembler& a);

}  // namespace velk::i80

// The numbers of the error messages, by meaning; handlers return them and
// the statement processor reports them.
#pragma once

namespace velk {

enum ErrorNumber : int {
    kSyntax = 1,             // "Syntax error"
    kInvalidFormat = 2,      // "Invalid format"
    kExpectingLabel = 3,     // "Expecting label or opcode"
    kStackOverflow = 5,      // "Stack overflow"
    kNoLabelAllowed = 6,     // "No label allowed"
    kInvalidMnemonic = 7,    // "Invalid mnemonic"
    kLabelMissing = 8,       // "Label must be present"
    kNesting = 9,            // "Include file nesting limit reached"
    kNoMemory = 10,          // "No memory"
    kNotFound = 11,          // "File not found"
    kDivisionByZero = 12,    // "Division by zero"
    kValueRange = 14,        // "Value not within allowed range"
    kUndefined = 15,         // "Undefined label"
    kUnreachable = 16,       // "Label unreachable by relative jump"
    kRedefinition = 17,      // "Redefinition of label"
    kPhase = 18,             // "Phase error between passes"
    kBadOrigin = 19,         // "Invalid origin statement"
    kElseWithoutIf = 20,     // "Else or endif without if"
    kOpcodeAsLabel = 21,     // "Opcode may not be used as label"
    kBssData = 22,           // "Only data statements can be used in the bss segment"
    kIfWithoutEndif = 23,    // "If without endif"
    kOverwriting = 24,       // "Overwriting previously used memory location"
    kOutside = 25,           // "Location counter outside memory space"
    kBadDefinition = 26,     // "Error in macro definition"
    kOutsideMacro = 27,      // "Endm, exitm or local used outside macro"
    kBadRecord = 28,         // "Invalid line in S-records or intel-hex include file"
};

}  // namespace velk

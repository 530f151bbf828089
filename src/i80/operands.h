// Operand codes of registers and memory forms, their opcode bits and load
// times, and the grammar actions that produce them.
#pragma once

#include <cstdint>

namespace velk {
class Assembler;
}

namespace velk::i80 {

// Indexed by operand code 0..31.
extern const int32_t RegMap1[32];
extern const int32_t RegMap2[32];
// Indexed by operand code + 1 (entry 0 is code -1, an immediate value).
extern const int32_t RegLoadTime[33];

int SetRegister(Assembler& a, int code);
int SetIndex(Assembler& a, int form);
int Condition(Assembler& a, int code);

}  // namespace velk::i80

// Processor levels, their predefined symbols and the level gates of the
// fixed-opcode instructions.
#pragma once

#include <cstdint>

#include "i80/target.h"

namespace velk {
class Assembler;
}

namespace velk::i80 {

int EmitZ80(Assembler& a, int opcode);
int Emit8085(Assembler& a, int opcode);
int EmitZ180(Assembler& a, int opcode);
int EmitZ280(Assembler& a, int opcode);

}  // namespace velk::i80

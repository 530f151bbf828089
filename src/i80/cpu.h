// Processor levels, their predefined symbols and the level gates of the
// fixed-opcode instructions.
#pragma once

#include <cstdint>

namespace velk {
class Assembler;
}

namespace velk::i80 {

inline constexpr const char* Name = "VELK";
inline constexpr const char* NameSuffix = " Assembler for i8080";
inline constexpr const char* SourceExts[] = {"a80", "z80", "asm", "s"};
inline constexpr const char* MoreOpts[] = {"+q       : Suppress warning messages",
                                           "-x1      : Use 8085 extensions",
                                           "-x2 -x   : Use Z80 extensions",
                                           "-x3      : Use Z80 and index byte register extensions",
                                           "-x4      : Use Z180/64180 extensions",
                                           ""};

// Normalises ExtInstr, sets CPUID and defines the level's symbols. Returns
// the processor name, or null for the 8080.
const char* SetCPU(Assembler& a);
int EmitZ80(Assembler& a, int opcode);
int Emit8085(Assembler& a, int opcode);
int EmitZ180(Assembler& a, int opcode);
int EmitZ280(Assembler& a, int opcode);

}  // namespace velk::i80

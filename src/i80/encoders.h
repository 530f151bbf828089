// Instruction encoders, named in the keyword table. Each takes the row's
// value and returns 0, the pending overwrite status, or an error number.
#pragma once

namespace velk {
class Assembler;
}

namespace velk::i80 {

// load, exchange, stack
int Load(Assembler& a, int arg);
void WarnNop(Assembler& a);
int Exchange(Assembler& a, int arg);
int StackOp(Assembler& a, int arg);
// arithmetic, logic, shift, bit
int Add(Assembler& a, int field);
int Add16(Assembler& a, int field);
int IncDec(Assembler& a, int arg);
int Negate(Assembler& a, int arg);
int Shift(Assembler& a, int field);
int Bit(Assembler& a, int field);
int Set(Assembler& a, int field);
int MultZ180(Assembler& a, int arg);
int Tst180(Assembler& a, int arg);
// jumps, calls, returns
int Jump(Assembler& a, int arg);
int Call(Assembler& a, int arg);
int Ret(Assembler& a, int opcode);
// input/output and system
int InOut(Assembler& a, int arg);
int InOutZ180(Assembler& a, int arg);
int Tstio180(Assembler& a, int arg);
int SetIntMode(Assembler& a, int arg);

}  // namespace velk::i80

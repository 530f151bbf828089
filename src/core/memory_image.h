// The 64 KiB memory image with used marks, and byte emission at the location
// counter.
#pragma once

#include <cstdint>

#include "core/zeroed_array.h"

namespace velk {

class Assembler;
struct SymbolRecord;
struct ValueEntry;

struct MemoryImage {
    // Byte in bits 0-7, used flag in bit 8. Taken zeroed from the system, so
    // that only the pages a program fills are ever touched; an unused cell
    // reads as the fill byte.
    ZeroedArray<uint16_t> cells;
    uint16_t filler = 0xFF;
    uint8_t usedPages[256] = {};  // 256-byte pages holding a used cell
    int32_t LocationCounter = 0;
    int32_t ByteCount = 0;
    int32_t CurrSegment = 0;
    int32_t CodeLocation = 0, DataLocation = 0, BSSLocation = 0;
    int32_t Overwrite = 0;
    int32_t MemSize = 0;
    // Bytes placed in this pass (a correct program places at most 65,536);
    // past the run's bound the pass is cut short.
    uint64_t placed = 0;
};

int Startup(Assembler& a, int filler);
void PutByte(Assembler& a, int address, int value);
// PutByte of `count` bytes from `address` on (the addresses wrap at 64 KiB).
void PutBytes(Assembler& a, int address, const uint8_t* bytes, uint32_t count);
int GetByte(Assembler& a, int address);
// The byte a statement placed at `address` (the cell is in use).
inline uint8_t PlacedByte(const MemoryImage& m, int address) {
    return static_cast<uint8_t>(m.cells[static_cast<uint32_t>(address) & 0xFFFF]);
}
// The first used address in [from, end), or end when there is none.
int NextUsed(Assembler& a, int from, int end);
// The last used address in [from, end), or from - 1 when there is none.
int LastUsed(Assembler& a, int from, int end);
int EmitB(Assembler& a, int value);
int Emit(Assembler& a, int opcode);
int EmitW(Assembler& a, int value);
// EmitW of an operand's value; in pass 1 a word for a name not yet defined
// (the operand as read) is noted as a fixup of the statement's bytes
// (StatementReads). For operands whose word is all their bytes depend on.
int EmitOperandWord(Assembler& a, const ValueEntry& operand, int value);
int EmitL(Assembler& a, int32_t value);
int SetMemSize(Assembler& a, int unused);
void PrintUsageMap(Assembler& a, int size);

}  // namespace velk

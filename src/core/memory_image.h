// The 64 KiB memory image with used marks, and byte emission at the location
// counter.
#pragma once

#include <cstdint>
#include <vector>

namespace velk {

class Assembler;

struct MemoryImage {
    std::vector<uint16_t> cells;  // byte in bits 0-7, used flag in bit 8
    int32_t LocationCounter = 0;
    int32_t ByteCount = 0;
    int32_t CurrSegment = 0;
    int32_t CodeLocation = 0, DataLocation = 0, BSSLocation = 0;
    int32_t Overwrite = 0;
    int32_t MemSize = 0;
};

int Startup(Assembler& a, int filler);
void PutByte(Assembler& a, int address, int value);
int GetByte(Assembler& a, int address);
int EmitB(Assembler& a, int value);
int Emit(Assembler& a, int opcode);
int EmitW(Assembler& a, int value);
int EmitL(Assembler& a, int32_t value);
int SetMemSize(Assembler& a, int unused);
void PrintUsageMap(Assembler& a, int size);

}  // namespace velk

#include "core/memory_image.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "core/assembler.h"
#include "core/error_numbers.h"

namespace velk {

namespace {

constexpr int kImageSize = 65536;
constexpr uint16_t kUsed = 0x100;
constexpr int kBss = 2;

bool Used(const MemoryImage& m, uint32_t address) { return (m.cells[address & 0xFFFF] & kUsed) != 0; }
bool PageUsed(const MemoryImage& m, int address) { return m.usedPages[(address >> 8) & 0xFF] != 0; }

// One usage-map row: the block's address and a mark per cell, a blank after
// every 16 cells.
void PrintUsageRow(Assembler& a, int off) {
    char row[8 + 64 + 4 + 2];
    int n = std::snprintf(row, sizeof row, "%04x : ", static_cast<unsigned>(off));
    for (int j = 0; j < 64; ++j) {
        row[n++] = (GetByte(a, off + j) & kUsed) ? 'x' : '-';
        if (j % 16 == 15) row[n++] = ' ';
    }
    row[n++] = '\n';
    a.lst.outFile->Write(std::string_view(row, static_cast<size_t>(n)));
    NewLine(a);
}

bool BlockUsed(Assembler& a, int off) {
    for (int j = 0; j < 64; ++j) {
        if (GetByte(a, off + j) & kUsed) return true;
    }
    return false;
}

}  // namespace

int Startup(Assembler& a, int filler) {
    MemoryImage& m = a.mem;
    if (!m.cells.Take(kImageSize)) return 1;
    m.filler = static_cast<uint16_t>(filler & 0xFF);
    std::memset(m.usedPages, 0, sizeof m.usedPages);
    return 0;
}

void PutByte(Assembler& a, int address, int value) {
    const uint32_t cell = static_cast<uint32_t>(address) & 0xFFFF;
    a.mem.cells[cell] = static_cast<uint16_t>((value & 0xFF) | kUsed);
    a.mem.usedPages[cell >> 8] = 1;
}

void PutBytes(Assembler& a, int address, const uint8_t* bytes, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) PutByte(a, address + static_cast<int>(i), bytes[i]);
}

int GetByte(Assembler& a, int address) {
    const uint16_t cell = a.mem.cells[static_cast<uint32_t>(address) & 0xFFFF];
    return (cell & kUsed) != 0 ? cell : a.mem.filler;
}

// Pages without a used cell are stepped over whole: a program fills only
// part of the image, and the writers look for its used cells.
int NextUsed(Assembler& a, int from, int end) {
    const MemoryImage& m = a.mem;
    int i = from;
    while (i < end) {
        if (!PageUsed(m, i)) {
            i = (i | 0xFF) + 1;
            continue;
        }
        if (Used(m, static_cast<uint32_t>(i))) return i;
        ++i;
    }
    return end;
}

int LastUsed(Assembler& a, int from, int end) {
    const MemoryImage& m = a.mem;
    int i = end - 1;
    while (i >= from) {
        if (!PageUsed(m, i)) {
            i = (i & ~0xFF) - 1;
            continue;
        }
        if (Used(m, static_cast<uint32_t>(i))) return i;
        --i;
    }
    return from - 1;
}

int EmitB(Assembler& a, int value) {
    MemoryImage& m = a.mem;
    ++m.placed;
    if (m.CurrSegment != kBss) {
        uint32_t address = static_cast<uint32_t>(m.LocationCounter) + static_cast<uint32_t>(m.ByteCount);
        if (a.Pass == 0 && Used(m, address)) m.Overwrite = kOverwriting;
        PutByte(a, static_cast<int>(address & 0xFFFF), value);
    }
    ++m.ByteCount;
    // The limit is checked against the statement's start address.
    if (m.MemSize != 0 && static_cast<uint32_t>(m.LocationCounter) >= static_cast<uint32_t>(m.MemSize)) {
        m.Overwrite = kOutside;
    }
    return m.Overwrite;
}

int Emit(Assembler& a, int opcode) {
    if (opcode & 0xFF00) EmitB(a, (opcode >> 8) & 0xFF);
    return EmitB(a, opcode & 0xFF);
}

int EmitW(Assembler& a, int value) {
    EmitB(a, value & 0xFF);
    return EmitB(a, (value >> 8) & 0xFF);
}

int EmitOperandWord(Assembler& a, const ValueEntry& operand, int value) {
    if (a.Pass == 0 && operand.forwardName && operand.kind == KUndefined)
        a.reads.PlacedForwardWord(operand.forwardName, static_cast<uint16_t>(a.mem.ByteCount));
    return EmitW(a, value);
}

int EmitL(Assembler& a, int32_t value) {
    uint32_t v = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) EmitB(a, static_cast<int>((v >> shift) & 0xFF));
    return a.mem.Overwrite;
}

int SetMemSize(Assembler& a, int /*unused*/) {
    if (a.vs.Empty()) return 1;
    if (a.vs.Top().kind == KUndefined) return kUndefined;
    int32_t v = a.vs.Top().value;
    Pop(a);
    if (v >= 1 && v <= 15) {
        a.mem.MemSize = 1 << v;
    } else if (v == 16 || v == 65536) {
        a.mem.MemSize = 0;
    } else if (v == 0 || (v >= 256 && v <= 65535)) {
        if (a.profile.memsizeRefuses32K && v >= 32768) return kValueRange;
        a.mem.MemSize = v;
    } else {
        return kValueRange;
    }
    return 0;
}

void PrintUsageMap(Assembler& a, int size) {
    if (!a.lst.outFile) return;
    Center(a, "Memory Usage Map ('x'=used, '-'=unused)");
    NewLine(a);
    a.lst.outFile->Write("\n");
    NewLine(a);
    for (int off = 0; off < size && off < kImageSize; off += 64) {
        if (BlockUsed(a, off)) PrintUsageRow(a, off);
    }
    a.lst.outFile->Write("\n");
    NewLine(a);
}

}  // namespace velk

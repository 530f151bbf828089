// Processor levels: the normalised level, its identification and predefined
// symbols, and the gates of the fixed-opcode instructions.
#include "i80/cpu.h"

#include "core/assembler.h"
#include "core/symbols.h"
#include "core/memory_image.h"

namespace velk::i80 {

namespace {

struct LevelInfo {
    const char* name;      // shown by -v; null for the 8080
    const char* symbols[2];  // defined in this order, value 1
    int32_t cpuId;
};

constexpr LevelInfo kLevels[6] = {
    {nullptr, {"__8080__", nullptr}, 0x6901F900},
    {"8085", {"__8085__", nullptr}, 0x6901F901},
    {"Z80", {"__Z80__", nullptr}, 0x5A000500},
    {"Z80", {"__Z80X__", "__Z80__"}, 0x5A000501},
    {"Z180", {"__Z180__", nullptr}, 0x5A000502},
    {"Z280", {"__Z280__", nullptr}, 0x5A000503},
};

// The option value of -x: -2 none, -1 alone, else the digit (above 5 gave 0).
int NormalisedLevel(int option) {
    if (option == -1) return 2;
    if (option >= 1 && option <= 5) return option;
    return 0;
}

constexpr int kFlagsAbsolute = 0x50;

}  // namespace

const char* SetCPU(Assembler& a) {
    a.opt.ExtInstr = NormalisedLevel(a.opt.ExtInstr);
    const LevelInfo& info = kLevels[a.opt.ExtInstr];
    a.CPUID = info.cpuId;
    for (const char* name : info.symbols) {
        if (name != nullptr) SetIdentifier(a, name, 1, Fixed, kFlagsAbsolute);
    }
    return info.name;
}

int EmitZ80(Assembler& a, int opcode) {
    if (a.opt.ExtInstr < 2) return 1;
    return Emit(a, opcode);
}

int Emit8085(Assembler& a, int opcode) {
    if (a.opt.ExtInstr != 1) return 1;
    return Emit(a, opcode);
}

int EmitZ180(Assembler& a, int opcode) {
    if (a.opt.ExtInstr != 4) return 1;
    return Emit(a, opcode);
}

int EmitZ280(Assembler& a, int opcode) {
    if (a.opt.ExtInstr != 5) return 1;
    return Emit(a, opcode);
}

}  // namespace velk::i80

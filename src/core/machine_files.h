// The files emulators load, made from the memory image, the range of used
// addresses and the start address after a pass 2 without errors: a ZX
// Spectrum 48K snapshot (--sna), a ZX Spectrum tape with a BASIC loader
// (--tap), an MSX cartridge (--msx-rom) and a TRS-80 load module
// (--trs80-cmd). Each is refused, with a message and exit code 2, when it
// cannot hold the program; then no file is written.
#pragma once

#include <cstdint>
#include <string>

namespace velk {

class Assembler;

// The used addresses of the image below `size`: first > last when none is.
struct UsedRange {
    int first = 0;
    int last = -1;
    bool Empty() const { return first > last; }
    int Length() const { return last - first + 1; }
};
UsedRange FindUsedRange(Assembler& a, int size);

// "Can't write NAME: WHY." and the run ends with exit code 2.
[[noreturn]] void RefuseFile(Assembler& a, const std::string& name, const std::string& why);
// Writes `bytes` as the file `name` (a temporary file renamed into place);
// a file that cannot be written ends the run as the other outputs do.
void WriteWholeFile(Assembler& a, const std::string& name, const char* kind, const std::string& bytes);

// Refuses a tape name over 10 characters before anything is assembled.
void RefuseTapeName(Assembler& a);

// The files asked for, each checked and made; `start` is the `end` address
// (-1 for none). All are made before any is written, so that a refusal
// leaves every output as it was.
struct MachineFiles {
    std::string sna, tap, msxRom, trs80Cmd;
};
MachineFiles BuildMachineFiles(Assembler& a, int32_t start, int size);
void WriteMachineFiles(Assembler& a, const MachineFiles& files);

// The single formats, for the tests as well.
std::string SpectrumSnapshot(Assembler& a, const std::string& name, const UsedRange& used, int32_t start);
std::string SpectrumTape(Assembler& a, const std::string& name, const UsedRange& used, int32_t start);
std::string MsxCartridge(Assembler& a, const std::string& name, const UsedRange& used);
std::string Trs80Command(Assembler& a, const std::string& name, const UsedRange& used, int32_t start);

}  // namespace velk

// The ZX Spectrum 48K files: the .sna snapshot and the .tap tape.
#include <string_view>

#include "core/assembler.h"
#include "core/machine_files.h"

namespace velk {

namespace {

constexpr int kRamStart = 0x4000;
constexpr int kHeaderSize = 27;
constexpr size_t kTapeNameSize = 10;
constexpr int kLoaderLine = 10;

void PutWord(std::string& out, unsigned value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8 & 0xFF);
}

void RefuseOutsideRam(Assembler& a, const std::string& name, const UsedRange& used, int32_t start) {
    if (used.Empty()) RefuseFile(a, name, "no code");
    if (start == -1) RefuseFile(a, name, "no start address");
    if (used.first < kRamStart) RefuseFile(a, name, "code outside 4000h-FFFFh");
}

// A number in a BASIC line: its digits, then the hidden five-byte form
// (0Eh and the small-integer form: 0, sign, low, high, 0).
void PutBasicNumber(std::string& line, unsigned value) {
    line += std::to_string(value);
    line += '\x0E';
    line += '\0';
    line += '\0';
    PutWord(line, value);
    line += '\0';
}

// 10 CLEAR first-1: LOAD "" CODE : RANDOMIZE USR start
std::string LoaderProgram(unsigned first, unsigned start) {
    constexpr char kClear = '\xFD', kLoad = '\xEF', kCode = '\xAF', kRandomize = '\xF9', kUsr = '\xC0';
    std::string text;
    text += kClear;
    PutBasicNumber(text, first - 1);
    text += ':';
    text += kLoad;
    text += "\"\"";
    text += kCode;
    text += ':';
    text += kRandomize;
    text += kUsr;
    PutBasicNumber(text, start);
    text += '\r';
    std::string program;
    program += static_cast<char>(kLoaderLine >> 8);  // line numbers are big-endian
    program += static_cast<char>(kLoaderLine & 0xFF);
    PutWord(program, static_cast<unsigned>(text.size()));
    return program + text;
}

// A block: its length (flag and checksum included), the flag, the bytes,
// and the XOR of flag and bytes.
void PutBlock(std::string& tape, char flag, std::string_view bytes) {
    PutWord(tape, static_cast<unsigned>(bytes.size() + 2));
    tape += flag;
    tape += bytes;
    unsigned char sum = static_cast<unsigned char>(flag);
    for (char c : bytes) sum ^= static_cast<unsigned char>(c);
    tape += static_cast<char>(sum);
}

// A header block's 17 bytes: type, name, length and two parameters.
std::string TapeHeader(char type, const std::string& name, unsigned length, unsigned param1, unsigned param2) {
    std::string h;
    h += type;
    h += name;
    h.resize(1 + kTapeNameSize, ' ');
    PutWord(h, length);
    PutWord(h, param1);
    PutWord(h, param2);
    return h;
}

// The tape name: the one given, or the file's own name without its
// directory and extension, cut to ten characters.
std::string TapeName(const Assembler& a) {
    if (a.opt.tapNamed) return a.opt.tapName;
    std::string name = a.opt.tapFileName;
    const size_t slash = name.find_last_of(a.profile.separators);
    if (slash != std::string::npos) name.erase(0, slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    if (name.size() > kTapeNameSize) name.resize(kTapeNameSize);
    return name;
}

}  // namespace

void RefuseTapeName(Assembler& a) {
    if (!a.opt.tapFileName.empty() && a.opt.tapName.size() > kTapeNameSize)
        RefuseFile(a, a.opt.tapFileName, "tape name " + a.opt.tapName + " longer than 10 characters");
}

// The 27-byte header, then 4000h-FFFFh with the start address pushed below
// the stack pointer: the emulator loads the registers and ends with retn.
std::string SpectrumSnapshot(Assembler& a, const std::string& name, const UsedRange& used, int32_t start) {
    RefuseOutsideRam(a, name, used, start);
    const unsigned sp = (a.opt.snaStack - 2u) & 0xFFFF;
    if (sp < kRamStart || ((sp + 1) & 0xFFFF) < kRamStart) RefuseFile(a, name, "start address pushed outside 4000h-FFFFh");
    for (unsigned address : {sp, (sp + 1) & 0xFFFF}) {
        if (GetByte(a, static_cast<int>(address)) & 0x100)
            RefuseFile(a, name, Format("start address pushed over the code at %04Xh", address));
    }
    std::string sna;
    sna.reserve(kHeaderSize + 0xC000);
    sna += '\x3F';                              // I: the 48K ROM's value
    for (int i = 0; i < 7; ++i) PutWord(sna, 0);  // HL', DE', BC', AF', HL, DE, BC
    PutWord(sna, 0x5C3A);                       // IY: the ROM's system variables, for its interrupt routine
    PutWord(sna, 0);                            // IX
    sna += '\x04';                              // IFF2: interrupts on after retn
    sna += '\0';                                // R
    PutWord(sna, 0);                            // AF
    PutWord(sna, sp);
    sna += '\x01';                              // interrupt mode 1
    sna += '\x07';                              // border: white
    for (int address = kRamStart; address <= 0xFFFF; ++address)
        sna += static_cast<char>(GetByte(a, address) & 0xFF);
    const unsigned entry = static_cast<unsigned>(start) & 0xFFFF;
    sna[kHeaderSize + sp - kRamStart] = static_cast<char>(entry & 0xFF);
    sna[kHeaderSize + ((sp + 1) & 0xFFFF) - kRamStart] = static_cast<char>(entry >> 8);
    return sna;
}

// The BASIC loader (auto-run from line 10) and one code block from the
// lowest to the highest used address, each with its header.
std::string SpectrumTape(Assembler& a, const std::string& name, const UsedRange& used, int32_t start) {
    RefuseOutsideRam(a, name, used, start);
    const std::string tapeName = TapeName(a);
    const unsigned first = static_cast<unsigned>(used.first);
    const std::string program = LoaderProgram(first, static_cast<unsigned>(start) & 0xFFFF);
    std::string code;
    code.reserve(static_cast<size_t>(used.Length()));
    for (int address = used.first; address <= used.last; ++address)
        code += static_cast<char>(GetByte(a, address) & 0xFF);
    const auto programLength = static_cast<unsigned>(program.size());
    std::string tape;
    PutBlock(tape, '\0', TapeHeader('\0', tapeName, programLength, kLoaderLine, programLength));
    PutBlock(tape, '\xFF', program);
    PutBlock(tape, '\0', TapeHeader('\x03', tapeName, static_cast<unsigned>(code.size()), first, 0x8000));
    PutBlock(tape, '\xFF', code);
    return tape;
}

}  // namespace velk

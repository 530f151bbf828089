#include "core/machine_files.h"

#include "core/assembler.h"

namespace velk {

namespace {

constexpr int kKiB = 1024;
constexpr int kRecordBytes = 256;  // the most a TRS-80 load record holds

bool Used(Assembler& a, int address) { return (GetByte(a, address) & 0x100) != 0; }
char Byte(Assembler& a, int address) { return static_cast<char>(GetByte(a, address) & 0xFF); }

std::string Hex4(int address) { return Format("%04Xh", static_cast<unsigned>(address) & 0xFFFF); }

}  // namespace

UsedRange FindUsedRange(Assembler& a, int size) {
    UsedRange r;
    r.first = NextUsed(a, 0, size);
    r.last = r.first >= size ? r.first - 1 : LastUsed(a, r.first, size);
    return r;
}

void RefuseFile(Assembler& a, const std::string& name, const std::string& why) {
    a.Printf("Can't write %s: %s.\n", name.c_str(), why.c_str());
    ExitRun(2);
}

void WriteWholeFile(Assembler& a, const std::string& name, const char* kind, const std::string& bytes) {
    if (a.opt.Verbose) a.Printf("Writing %s file \"%s\".\n", kind, name.c_str());
    std::unique_ptr<OutputFile> file = a.fs.Create(name);
    if (!file || !file->Write(bytes.data(), bytes.size()) || !file->Close()) {
        a.Printf("Can't create output file %s.\n", name.c_str());
        ExitRun(2);
    }
}

// The image from 4000h, or from 0000h or 8000h when the code starts below
// or above the middle part, padded with the fill byte to a cartridge size.
// The cartridge starts with its "AB" header.
std::string MsxCartridge(Assembler& a, const std::string& name, const UsedRange& used) {
    const int base = used.Empty() || used.first >= 0x8000 ? 0x8000 : used.first >= 0x4000 ? 0x4000 : 0x0000;
    if (!used.Empty() && used.last - base + 1 > 48 * kKiB) RefuseFile(a, name, "cartridge larger than 48 KiB");
    if (used.Empty() || !Used(a, base) || !Used(a, base + 1) || Byte(a, base) != 'A' || Byte(a, base + 1) != 'B')
        RefuseFile(a, name, "no \"AB\" header at " + Hex4(used.Empty() ? 0x4000 : base));
    const int length = used.last - base + 1;
    int size = 8 * kKiB;
    while (size < length) size = size < 32 * kKiB ? size * 2 : 48 * kKiB;
    std::string rom;
    rom.reserve(static_cast<size_t>(size));
    for (int address = base; address < base + size; ++address) rom += Byte(a, address);
    return rom;
}

// Load records (type 01h: length byte = data bytes + 2, address, data) for
// every run of used addresses, at most 256 bytes each, then the transfer
// record (type 02h) with the start address.
std::string Trs80Command(Assembler& a, const std::string& name, const UsedRange& used, int32_t start) {
    if (used.Empty()) RefuseFile(a, name, "no code");
    if (start == -1) RefuseFile(a, name, "no start address");
    std::string cmd;
    int address = used.first;
    while (address <= used.last) {
        int count = 1;
        while (count < kRecordBytes && address + count <= used.last && Used(a, address + count)) ++count;
        cmd += '\x01';
        cmd += static_cast<char>((count + 2) & 0xFF);
        cmd += static_cast<char>(address & 0xFF);
        cmd += static_cast<char>(address >> 8 & 0xFF);
        for (int i = 0; i < count; ++i) cmd += Byte(a, address + i);
        address = NextUsed(a, address + count, used.last + 1);
    }
    const unsigned entry = static_cast<unsigned>(start) & 0xFFFF;
    cmd += '\x02';
    cmd += '\x02';
    cmd += static_cast<char>(entry & 0xFF);
    cmd += static_cast<char>(entry >> 8);
    return cmd;
}

MachineFiles BuildMachineFiles(Assembler& a, int32_t start, int size) {
    const Options& o = a.opt;
    MachineFiles files;
    if (o.snaFileName.empty() && o.tapFileName.empty() && o.msxRomFileName.empty() && o.trs80CmdFileName.empty())
        return files;
    const UsedRange used = FindUsedRange(a, size);
    if (!o.snaFileName.empty()) files.sna = SpectrumSnapshot(a, o.snaFileName, used, start);
    if (!o.tapFileName.empty()) files.tap = SpectrumTape(a, o.tapFileName, used, start);
    if (!o.msxRomFileName.empty()) files.msxRom = MsxCartridge(a, o.msxRomFileName, used);
    if (!o.trs80CmdFileName.empty()) files.trs80Cmd = Trs80Command(a, o.trs80CmdFileName, used, start);
    return files;
}

void WriteMachineFiles(Assembler& a, const MachineFiles& files) {
    const Options& o = a.opt;
    if (!o.snaFileName.empty()) WriteWholeFile(a, o.snaFileName, "snapshot", files.sna);
    if (!o.tapFileName.empty()) WriteWholeFile(a, o.tapFileName, "tape", files.tap);
    if (!o.msxRomFileName.empty()) WriteWholeFile(a, o.msxRomFileName, "cartridge", files.msxRom);
    if (!o.trs80CmdFileName.empty()) WriteWholeFile(a, o.trs80CmdFileName, "TRS-80 command", files.trs80Cmd);
}

}  // namespace velk

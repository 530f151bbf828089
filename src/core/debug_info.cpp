#include "core/debug_info.h"

#include <cstdio>
#include <string>

#include "core/assembler.h"

namespace velk {

namespace {

constexpr size_t kLowAddresses = 65536;

uint16_t RotateLeft(uint16_t v) { return static_cast<uint16_t>((v << 1) | (v >> 15)); }

// The header record: "INFO", two length characters, six backspaces, the
// identification and notice lines, 0x1A, 0, the flags word and a rotating
// checksum over everything before it.
std::string BuildHeader(const char* ident, unsigned version, unsigned flags, const char* notice) {
    std::string h = Format("INFOxx\b\b\b\b\b\b%s [%u.%02u]\r\n%s\r\n", ident, version / 100, version % 100, notice);
    h.push_back('\x1A');
    h.push_back('\0');
    unsigned word = (flags | 1) & 0xFFFF;
    h.push_back(static_cast<char>(word >> 8));
    h.push_back(static_cast<char>(word & 0xFF));
    size_t n = h.size() + 2;
    h[4] = static_cast<char>('0' + n / 64);
    h[5] = static_cast<char>('0' + n % 64);
    uint16_t sum = 0;
    for (unsigned char c : h) sum = static_cast<uint16_t>(RotateLeft(sum) + c);
    h.push_back(static_cast<char>(sum >> 8));
    h.push_back(static_cast<char>(sum & 0xFF));
    return h;
}

struct LineWriter {
    OutStream& out;
    int32_t file = -1;
    uint32_t line = 0;
    uint32_t address = 0;

    void Add(uint32_t addr, const DebugLine& d) {
        uint32_t l = static_cast<uint32_t>(d.line);
        if (d.file == file && l == line) return;
        if (d.file == file && l - line >= 1 && l - line <= 127 && addr - address <= 255) {
            out.Put(static_cast<char>(l - line));
            out.Put(static_cast<char>(addr - address));
        } else {
            out.Put(static_cast<char>(0x80 + (d.file & 0x7F)));
            puti(d.line, out);
            puti(static_cast<int32_t>(addr), out);
        }
        file = d.file;
        line = l;
        address = addr;
    }
};

}  // namespace

const char* DebugNotice() { return "Written by the VELK assembler; line table by address."; }

std::unique_ptr<OutStream> CreateBinary(Assembler& a, const std::string& name, const char* ident,
                                        unsigned version, unsigned flags, const char* notice) {
    if (version > 999) return nullptr;
    std::unique_ptr<OutputFile> file = a.fs.Create(name);
    if (!file) return nullptr;
    // The header goes out in one piece at once, so that a file that cannot
    // take it is refused before the passes start.
    const std::string header = BuildHeader(ident, version, flags, notice);
    if (!file->Write(header.data(), header.size())) {
        file->Close();
        return nullptr;
    }
    return std::make_unique<OutStream>(std::move(file), name);
}

void puti(int32_t value, OutStream& file) {
    file.Put(static_cast<char>((value >> 8) & 0xFF));
    file.Put(static_cast<char>(value & 0xFF));
}

void putl(int32_t value, OutStream& file) {
    uint32_t v = static_cast<uint32_t>(value);
    for (int shift = 24; shift >= 0; shift -= 8) file.Put(static_cast<char>((v >> shift) & 0xFF));
}

void StoreDebugInfo(Assembler& a, int32_t address, int file, int line) {
    DebugInfo& d = a.dbg;
    uint32_t addr = static_cast<uint32_t>(address);
    DebugLine* slot = nullptr;
    if (addr < kLowAddresses) {
        if (d.lines.empty()) d.lines.resize(kLowAddresses);
        slot = &d.lines[addr];
    } else {
        slot = &d.beyond[addr];
    }
    if (slot->file != -1) return;  // the first statement at an address wins
    slot->file = file;
    slot->line = line;
}

void ListDebugInfo(Assembler& a) {
    DebugInfo& d = a.dbg;
    if (!d.debugFile) return;
    LineWriter w{*d.debugFile};
    for (size_t addr = 0; addr < d.lines.size(); ++addr) {
        if (d.lines[addr].file != -1) w.Add(static_cast<uint32_t>(addr), d.lines[addr]);
    }
    for (const auto& [addr, line] : d.beyond) {
        if (line.file != -1) w.Add(addr, line);
    }
    d.debugFile->Put(0);
}

}  // namespace velk

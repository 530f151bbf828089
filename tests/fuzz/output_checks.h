// The fuzzer's checks of the debugger's and the machines' files a run
// without errors wrote: each function gives what is wrong with a file (empty
// when nothing is). They read the files the way their loaders do, so a file
// cut short, a wrong length or checksum, or bytes that disagree with another
// file of the same run are found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "unit/sld_reader.h"

namespace velk::fuzz {

inline unsigned ByteAt(const std::string& s, size_t i) { return static_cast<unsigned char>(s[i]); }
inline unsigned WordAt(const std::string& s, size_t i) { return ByteAt(s, i) | ByteAt(s, i + 1) << 8; }

constexpr size_t kSnaHeader = 27;
constexpr unsigned kRam = 0x4000;

inline std::string CheckSld(const std::string& text) {
    const velk::test::SldText sld = velk::test::ReadSld(text);
    return sld.problems.empty() ? std::string() : "SLD: " + sld.problems.front();
}

// The snapshot's size, its fixed header bytes, and a stack pointer in RAM;
// `start` is set to the address pushed below it.
inline std::string CheckSna(const std::string& sna, unsigned& start) {
    if (sna.size() != kSnaHeader + 0xC000) return "sna: " + std::to_string(sna.size()) + " bytes";
    if (ByteAt(sna, 25) != 1) return "sna: interrupt mode";
    if (ByteAt(sna, 19) != 4) return "sna: IFF2";
    const unsigned sp = WordAt(sna, 23);
    if (sp < kRam || sp == 0xFFFF) return "sna: stack pointer outside RAM";
    start = WordAt(sna, kSnaHeader + sp - kRam);
    return {};
}

struct TapeCode {
    unsigned first = 0, start = 0;
    std::string bytes;
};

// The number after `token` in a BASIC line: its digits and the hidden
// five-byte integer form, which must agree.
inline bool BasicNumber(const std::string& line, char token, unsigned& value) {
    const size_t at = line.find(token);
    if (at == std::string::npos) return false;
    size_t i = at + 1;
    unsigned digits = 0;
    size_t count = 0;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9' && count < 6; ++i, ++count)
        digits = digits * 10 + static_cast<unsigned>(line[i] - '0');
    if (count == 0 || count > 5 || i + 6 > line.size() || line[i] != '\x0E') return false;
    if (line[i + 1] != 0 || line[i + 2] != 0 || line[i + 5] != 0) return false;
    value = WordAt(line, i + 3);
    return value == digits;
}

// Four blocks with their lengths and checksums: the loader's header and
// program, the code's header and bytes; the loader clears below the code
// and calls `start`.
inline std::string CheckTap(const std::string& tap, TapeCode& code) {
    std::vector<std::string> blocks;
    size_t at = 0;
    while (at < tap.size()) {
        if (at + 2 > tap.size()) return "tap: a block length cut short";
        const size_t length = WordAt(tap, at);
        if (length < 2 || at + 2 + length > tap.size()) return "tap: a block past the end";
        unsigned sum = 0;
        for (size_t i = 0; i < length; ++i) sum ^= ByteAt(tap, at + 2 + i);
        if (sum != 0) return "tap: a checksum";
        blocks.push_back(tap.substr(at + 2, length - 1));  // the flag and the bytes
        at += 2 + length;
    }
    if (blocks.size() != 4) return "tap: " + std::to_string(blocks.size()) + " blocks";
    for (size_t i = 0; i < 4; ++i) {
        const unsigned flag = i % 2 == 0 ? 0x00 : 0xFF;
        if (ByteAt(blocks[i], 0) != flag) return "tap: block " + std::to_string(i) + " flag";
        if (i % 2 == 0 && blocks[i].size() != 18) return "tap: a header of " + std::to_string(blocks[i].size() - 1);
    }
    const std::string& loader = blocks[0];
    const std::string program = blocks[1].substr(1);
    const std::string& header = blocks[2];
    code.bytes = blocks[3].substr(1);
    if (ByteAt(loader, 1) != 0 || ByteAt(header, 1) != 3) return "tap: block types";
    if (loader.substr(2, 10) != header.substr(2, 10)) return "tap: two names";
    if (WordAt(loader, 12) != program.size() || WordAt(loader, 14) != 10 || WordAt(loader, 16) != program.size())
        return "tap: the loader's header";
    if (WordAt(header, 12) != code.bytes.size() || WordAt(header, 16) != 0x8000) return "tap: the code's header";
    code.first = WordAt(header, 14);
    if (code.first < kRam || code.first + code.bytes.size() > 0x10000) return "tap: code outside RAM";
    if (program.size() < 5 || ByteAt(program, 0) != 0 || ByteAt(program, 1) != 10 ||
        WordAt(program, 2) != program.size() - 4 || program.back() != '\r')
        return "tap: the loader's line";
    unsigned clear = 0;
    if (!BasicNumber(program, '\xFD', clear) || clear != code.first - 1) return "tap: CLEAR";
    if (!BasicNumber(program, '\xC0', code.start)) return "tap: USR";
    return {};
}

struct CommandRecord {
    unsigned address;
    std::string bytes;
};

// Load records (a length byte of data + 2, 0 to 2 standing for 256 to 258)
// at rising addresses inside 64 KiB, then the transfer record, then nothing.
inline std::string CheckCmd(const std::string& cmd, std::vector<CommandRecord>& records, unsigned& start) {
    size_t at = 0;
    unsigned next = 0;
    while (at < cmd.size()) {
        const unsigned type = ByteAt(cmd, at);
        if (at + 4 > cmd.size()) return "cmd: a record cut short";
        const unsigned length = ByteAt(cmd, at + 1);
        const unsigned address = WordAt(cmd, at + 2);
        if (type == 2) {
            if (length != 2 || at + 4 != cmd.size()) return "cmd: the transfer record";
            start = address;
            return records.empty() ? "cmd: no load record" : "";
        }
        if (type != 1) return "cmd: record type " + std::to_string(type);
        const size_t count = (length < 3 ? length + 256 : length) - 2;
        if (at + 4 + count > cmd.size()) return "cmd: a record past the end";
        if (address < next || address + count > 0x10000) return "cmd: record addresses";
        records.push_back({address, cmd.substr(at + 4, count)});
        next = address + static_cast<unsigned>(count);
        at += 4 + count;
    }
    return "cmd: no transfer record";
}

inline std::string CheckRom(const std::string& rom) {
    const size_t size = rom.size();
    if (size != 0x2000 && size != 0x4000 && size != 0x8000 && size != 0xC000)
        return "rom: " + std::to_string(size) + " bytes";
    if (rom.compare(0, 2, "AB") != 0) return "rom: no AB header";
    return {};
}

}  // namespace velk::fuzz

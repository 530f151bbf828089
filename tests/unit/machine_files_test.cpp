// The machines' files byte by byte: the .sna header and memory, the .tap
// blocks and their checksums, the MSX cartridge's base and padding, the
// TRS-80 records; and every refusal, which writes no file and keeps the
// old one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace velk::test {
namespace {

unsigned At(const std::string& s, size_t i) { return static_cast<unsigned char>(s.at(i)); }
unsigned WordAt(const std::string& s, size_t i) { return At(s, i) | At(s, i + 1) << 8; }

// A literal's bytes, zeros included.
template <size_t N>
std::string Bytes(const char (&text)[N]) {
    return std::string(text, N - 1);
}

const char* const kSmall = " org 0x8000\nstart: ld a,1\n halt\n end start\n";

TEST(MachineFiles, SnapshotHeaderMemoryAndStartOnTheStack) {
    const RunResult r = Assemble(kSmall, {"-x2", "--sna=t.sna"});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const std::string sna = r.File("t.sna");
    ASSERT_EQ(sna.size(), 27u + 49152u);
    const struct {
        size_t offset;
        unsigned value;
        const char* what;
    } header[] = {
        {0, 0x3F, "I"},     {1, 0, "HL'"},          {9, 0, "HL"},           {15, 0x3A, "IY low"},
        {16, 0x5C, "IY high"}, {19, 0x04, "IFF2"},  {21, 0, "F"},           {23, 0xFE, "SP low"},
        {24, 0xFE, "SP high"}, {25, 1, "interrupt mode"}, {26, 7, "border"},
    };
    for (const auto& h : header) EXPECT_EQ(At(sna, h.offset), h.value) << h.what;
    auto memory = [&](unsigned address) { return At(sna, 27 + address - 0x4000); };
    EXPECT_EQ(memory(0x8000), 0x3Eu);
    EXPECT_EQ(memory(0x8002), 0x76u);
    EXPECT_EQ(memory(0x8003), 0xFFu) << "unused cells hold the fill byte";
    EXPECT_EQ(memory(0xFEFE) | memory(0xFEFF) << 8, 0x8000u) << "the start, which retn takes";
    EXPECT_EQ(At(Assemble(kSmall, {"-x2", "-z", "--sna=t.sna"}).File("t.sna"), 27 + 0x8003 - 0x4000), 0u);
}

TEST(MachineFiles, SnapshotStackPointerForms) {
    const struct {
        const char* option;
        unsigned sp;  // as the header holds it, after the push
    } cases[] = {{"--sna-sp=0x9000", 0x8FFE}, {"--sna-sp=36864", 0x8FFE}, {"--sna-sp=$9000", 0x8FFE},
                 {"--sna-sp=0", 0xFFFE}, {"--sna-sp=0x4002", 0x4000}};
    for (const auto& c : cases) {
        const std::string sna = Assemble(kSmall, {"-x2", c.option, "--sna=t.sna"}).File("t.sna");
        ASSERT_EQ(sna.size(), 27u + 49152u) << c.option;
        EXPECT_EQ(WordAt(sna, 23), c.sp) << c.option;
        EXPECT_EQ(WordAt(sna, 27 + c.sp - 0x4000), 0x8000u) << c.option;
    }
    for (const char* bad : {"--sna-sp=0x10000", "--sna-sp=", "--sna-sp=12ab", "--sna-sp=0x", "--sna-sp=9000h", "--tap="}) {
        const RunResult r = Assemble(kSmall, {bad});
        EXPECT_EQ(r.exitCode, 1) << bad;
        EXPECT_NE(r.out.find(std::string("Unknown option ") + bad), std::string::npos) << r.out;
    }
}

struct Block {
    unsigned flag;
    std::string bytes;
};

// The blocks of a tape; each length and checksum must be right.
std::vector<Block> TapeBlocks(const std::string& tap) {
    std::vector<Block> blocks;
    size_t at = 0;
    while (at + 2 <= tap.size()) {
        const unsigned length = WordAt(tap, at);
        EXPECT_GE(length, 2u);
        EXPECT_LE(at + 2 + length, tap.size()) << "a block past the end";
        if (length < 2 || at + 2 + length > tap.size()) break;
        unsigned sum = 0;
        for (size_t i = 0; i < length; ++i) sum ^= At(tap, at + 2 + i);
        EXPECT_EQ(sum, 0u) << "checksum of the block at " << at;
        blocks.push_back({At(tap, at + 2), tap.substr(at + 3, length - 2)});
        at += 2 + length;
    }
    EXPECT_EQ(at, tap.size());
    return blocks;
}

TEST(MachineFiles, TapeLoaderAndCodeBlocks) {
    const std::string source = " org 0x8000\n ld a,1\n org 0x8004\nstart: halt\n end start\n";
    const RunResult r = Assemble(source, {"-x2", "--tap=t.tap,name=demo"});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const std::vector<Block> blocks = TapeBlocks(r.File("t.tap"));
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_EQ(blocks[0].flag, 0x00u);
    EXPECT_EQ(blocks[1].flag, 0xFFu);
    EXPECT_EQ(blocks[2].flag, 0x00u);
    EXPECT_EQ(blocks[3].flag, 0xFFu);
    // 10 CLEAR 32767: LOAD ""CODE : RANDOMIZE USR 32772, numbers with their
    // hidden five-byte forms.
    const std::string line =
        Bytes("\xFD" "32767\x0E\x00\x00\xFF\x7F\x00:\xEF\"\"\xAF:\xF9\xC0" "32772\x0E\x00\x00\x04\x80\x00\r");
    const std::string program = Bytes("\x00\x0A") + char(line.size()) + '\0' + line;
    EXPECT_EQ(Hex(blocks[1].bytes), Hex(program));
    const std::string programHeader = std::string(1, '\0') + "demo      " + char(program.size()) + '\0' + "\x0A" +
                                      '\0' + char(program.size()) + '\0';
    EXPECT_EQ(Hex(blocks[0].bytes), Hex(programHeader)) << "auto-run from line 10";
    const std::string codeHeader = "\x03" "demo      " + Bytes("\x05\x00\x00\x80\x00\x80");
    EXPECT_EQ(Hex(blocks[2].bytes), Hex(codeHeader));
    EXPECT_EQ(Hex(blocks[3].bytes), "3e 01 ff ff 76") << "lowest to highest used address, gaps filled";
}

TEST(MachineFiles, TapeNames) {
    const struct {
        const char* option;
        const char* name;
    } cases[] = {
        {"--tap=t.tap", "t         "},
        {"--tap=a_long_file_name.tap", "a_long_fil"},
        {"--tap=t.tap,name=", "          "},
        {"--tap=t.tap,name=ten_chars!", "ten_chars!"},
    };
    for (const auto& c : cases) {
        const RunResult r = Assemble(kSmall, {"-x2", c.option});
        ASSERT_EQ(r.exitCode, 0) << c.option << r.out;
        std::string file = std::string(c.option).substr(6);
        file = file.substr(0, file.find(','));
        const std::vector<Block> blocks = TapeBlocks(r.File(file));
        ASSERT_EQ(blocks.size(), 4u) << c.option;
        EXPECT_EQ(blocks[0].bytes.substr(1, 10), c.name);
        EXPECT_EQ(blocks[2].bytes.substr(1, 10), c.name);
    }
}

TEST(MachineFiles, MsxCartridgeBaseAndPadding) {
    const struct {
        const char* source;
        unsigned size;
        size_t last;  // offset of the last byte of the program
    } cases[] = {
        {" org 0x4000\n db \"AB\"\n dw 0x4010\n", 8192, 3},
        {" org 0x4000\n db \"AB\"\n org 0x5FFF\n db 1\n", 8192, 0x1FFF},
        {" org 0x4000\n db \"AB\"\n org 0x6000\n db 1\n", 16384, 0x2000},
        {" org 0x4000\n db \"AB\"\n org 0xA000\n db 1\n", 32768, 0x6000},
        {" org 0x4000\n db \"AB\"\n org 0xC000\n db 1\n", 49152, 0x8000},
        {" org 0x8000\n db \"AB\"\n org 0x9000\n db 1\n", 8192, 0x1000},
        {" org 0x0000\n db \"AB\"\n org 0x2000\n db 1\n", 16384, 0x2000},
    };
    for (const auto& c : cases) {
        const RunResult r = Assemble(c.source, {"--msx-rom=t.rom"});
        ASSERT_EQ(r.exitCode, 0) << c.source << r.out;
        const std::string rom = r.File("t.rom");
        ASSERT_EQ(rom.size(), c.size) << c.source;
        EXPECT_EQ(rom.substr(0, 2), "AB");
        EXPECT_NE(At(rom, c.last), 0xFFu) << c.source;
        if (c.last + 1 < rom.size()) {
            EXPECT_EQ(At(rom, c.last + 1), 0xFFu) << "padded with the fill byte";
        }
    }
    EXPECT_EQ(At(Assemble(" org 0x4000\n db \"AB\"\n", {"-z", "--msx-rom=t.rom"}).File("t.rom"), 8191), 0u);
}

TEST(MachineFiles, Trs80RecordsOfAtMost256Bytes) {
    const std::string source = " org 0x5200\nstart: ds 300\n org 0x6000\n db 0x22\n end start\n";
    const RunResult r = Assemble(source, {"--trs80-cmd=t.cmd"});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const std::string cmd = r.File("t.cmd");
    std::string want;
    auto record = [&](unsigned address, size_t count, char byte) {
        want += '\x01';
        want += char((count + 2) & 0xFF);
        want += char(address & 0xFF);
        want += char(address >> 8);
        want += std::string(count, byte);
    };
    record(0x5200, 256, '\0');  // length byte 02h: 256 data bytes
    record(0x5300, 44, '\0');
    record(0x6000, 1, '\x22');
    want += Bytes("\x02\x02\x00\x52");
    EXPECT_EQ(Hex(cmd), Hex(want));
}

TEST(MachineFiles, RefusalsWriteNoFileAndKeepTheOldOne) {
    const struct {
        const char* source;
        const char* option;
        const char* message;
    } cases[] = {
        {" org 0x3FFF\n db 1\n end 0x3FFF\n", "--sna=t.out", "Can't write t.out: code outside 4000h-FFFFh.\n"},
        {" org 0x8000\n nop\n", "--sna=t.out", "Can't write t.out: no start address.\n"},
        {" org 0x8000\n end 0x8000\n", "--sna=t.out", "Can't write t.out: no code.\n"},
        {kSmall, "--sna-sp=0x4001 --sna=t.out", "Can't write t.out: start address pushed outside 4000h-FFFFh.\n"},
        {kSmall, "--sna-sp=1 --sna=t.out", "Can't write t.out: start address pushed outside 4000h-FFFFh.\n"},
        {" org 0xFEF0\n ds 15\n end 0xFEF0\n", "--sna=t.out",
         "Can't write t.out: start address pushed over the code at FEFEh.\n"},
        {" org 0x1000\n nop\n end 0x1000\n", "--tap=t.out", "Can't write t.out: code outside 4000h-FFFFh.\n"},
        {" org 0x8000\n nop\n", "--tap=t.out", "Can't write t.out: no start address.\n"},
        {kSmall, "--tap=t.out,name=elevenchars",
         "Can't write t.out: tape name elevenchars longer than 10 characters.\n"},
        {" org 0x4000\n db \"AX\"\n", "--msx-rom=t.out", "Can't write t.out: no \"AB\" header at 4000h.\n"},
        {" org 0x8000\n db 1\n", "--msx-rom=t.out", "Can't write t.out: no \"AB\" header at 8000h.\n"},
        {"", "--msx-rom=t.out", "Can't write t.out: no \"AB\" header at 4000h.\n"},
        {" nop\n", "--msx-rom=t.out", "Can't write t.out: no \"AB\" header at 0000h.\n"},
        {" org 0\n db \"AB\"\n org 0xC000\n db 1\n", "--msx-rom=t.out",
         "Can't write t.out: cartridge larger than 48 KiB.\n"},
        {" org 0x5200\n nop\n", "--trs80-cmd=t.out", "Can't write t.out: no start address.\n"},
        {"", "--trs80-cmd=t.out", "Can't write t.out: no code.\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args;
        for (std::string o = c.option; !o.empty();) {
            const size_t blank = o.find(' ');
            args.push_back(o.substr(0, blank));
            o = blank == std::string::npos ? "" : o.substr(blank + 1);
        }
        args.push_back("t.asm");
        const RunResult r = RunInMemory(args, {{"t.asm", c.source}, {"t.out", "old"}});
        EXPECT_EQ(r.exitCode, 2) << c.message;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.option << "\n" << r.out;
        EXPECT_EQ(r.files.count("t.out"), 0u) << c.message;
        EXPECT_EQ(r.files.count("t.bin"), 0u) << "no output is written: " << c.message;
    }
}

// The names are refused as the other outputs' names are: too long for the
// program, or the source itself; --deps names them all.
TEST(MachineFiles, NamesAsTheOtherOutputs) {
    const std::string longName(80, 'n');
    for (const char* option : {"--sld=", "--sna=", "--tap=", "--msx-rom=", "--trs80-cmd="}) {
        const RunResult dos = Assemble(kSmall, {option + longName}, kVelkDosProfile);
        EXPECT_EQ(dos.exitCode, 2) << option;
        EXPECT_EQ(dos.out, "Can't create output file " + longName + ".\n") << option;
        const RunResult self = Assemble(kSmall, {std::string(option) + "t.asm"});
        EXPECT_EQ(self.exitCode, 2) << option;
        EXPECT_EQ(self.out, "Can't create output file t.asm.\n") << option;
        EXPECT_TRUE(self.files.empty()) << option;
    }
    const RunResult r = Assemble(" org 0x8000\nstart: db \"AB\"\n end start\n",
                                 {"--deps=t.d", "--sld=t.sld", "--sna=t.sna", "--tap=t.tap", "--msx-rom=t.rom",
                                  "--trs80-cmd=t.cmd"});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(r.File("t.d"), "t.bin t.lst t.sld t.sna t.tap t.rom t.cmd: t.asm\n\nt.asm:\n");
    for (const char* name : {"t.sld", "t.sna", "t.tap", "t.rom", "t.cmd"}) EXPECT_FALSE(r.File(name).empty()) << name;
}

}  // namespace
}  // namespace velk::test

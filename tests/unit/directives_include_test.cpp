// Include directives end to end: the include path, the record readers
// reading back what the output writers write, and the 16 KiB allowance.
#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"

namespace velk {
namespace {

using test::Hex;
using test::RunInMemory;

// One prefix is given with a slash and one without; bytes 01 and 02 show that both lead to the
// file. here.a80 exists in two places, and 03 rather than 04 tells which copy was read.
TEST(IncludePath, PrefixesWithAndWithoutTrailingSlash) {
    auto r = RunInMemory({"-q", "-Ilib/", "-Iinc", "t.asm"},
                         {{"t.asm", " include \"a.a80\"\n include \"b.a80\"\n include \"here.a80\"\n"},
                          {"lib/a.a80", " db 1\n"},
                          {"inc/b.a80", " db 2\n"},
                          {"here.a80", " db 3\n"},
                          {"inc/here.a80", " db 4\n"}});
    EXPECT_EQ(r.exitCode, 0) << r.out;
    // The empty first prefix (the name as written) is tried before -I.
    EXPECT_EQ(Hex(r.File("t.bin")), "01 02 03");
}

// Binary includes search the prefixes too. A missing file ends the run with exit code 3, and its
// message goes to standard output.
TEST(IncludePath, BinaryFoundUnderAPrefixOrReportedMissing) {
    auto r = RunInMemory({"-q", "-Ilib", "t.asm"}, {{"t.asm", " include \"x.bin\"\n"}, {"lib/x.bin", "\x5a"}});
    EXPECT_EQ(Hex(r.File("t.bin")), "5a");
    auto missing = RunInMemory({"-q", "t.asm"}, {{"t.asm", " include \"x.bin\"\n"}});
    EXPECT_EQ(missing.exitCode, 3);
    EXPECT_NE(missing.out.find("File not found."), std::string::npos);
}

// A program with gaps and runs that cross 32-byte record boundaries.
const char* kProgram =
    " org 0x100\n"
    " db 1, 2, 3\n"
    " org 0x11e\n"
    " ds 40\n"
    " dw 0x1234, 0xabcd\n"
    " org 0x300\n"
    " db \"tail\"\n";

// Assembles one program as a plain binary, as S-records and as Intel HEX, then includes each
// record file in a new source. The 0xee placed after the include shows where the location counter
// ended: it must directly follow the last byte of "tail", with the gaps between the blocks still
// in place.
TEST(RecordInclude, ReadsBackWhatTheWritersWrite) {
    auto plain = test::Assemble(kProgram, {"-q"});
    auto srec = test::Assemble(kProgram, {"-q", "-s1"});
    auto ihex = test::Assemble(kProgram, {"-q", "-s2"});
    ASSERT_EQ(plain.exitCode, 0);
    ASSERT_FALSE(srec.File("t.s19").empty());
    ASSERT_FALSE(ihex.File("t.hex").empty());
    for (const char* name : {"p.s19", "p.hex"}) {
        std::string records = std::string(name) == "p.s19" ? srec.File("t.s19") : ihex.File("t.hex");
        auto r = RunInMemory({"-q", "t.asm"},
                             {{"t.asm", std::string(" org 0x4000\n include \"") + name + "\"\nfin db 0xee\n"},
                              {name, records}});
        ASSERT_EQ(r.exitCode, 0) << name << "\n" << r.out;
        // The block lands at 0x4000 with its inner layout; the location
        // counter ends after the last record.
        EXPECT_EQ(Hex(r.File("t.bin")), Hex(plain.File("t.bin") + "\xee")) << name;
    }
}

// Builds one Intel HEX data record that repeats a single value. The address must fit 16 bits and
// count and value one byte each, since pair writes only the low eight bits.
std::string HexRecord(int address, int count, int value) {
    std::string line = ":";
    auto pair = [&](int b) {
        static const char d[] = "0123456789ABCDEF";
        line += d[(b >> 4) & 15];
        line += d[b & 15];
    };
    int sum = count + (address >> 8) + (address & 255);
    pair(count);
    pair(address >> 8);
    pair(address & 255);
    pair(0);
    for (int i = 0; i < count; ++i) {
        pair(value);
        sum += value;
    }
    // The checksum makes all bytes of the record add up to 0 modulo 256. HexRecord(0, 1, 0) sums
    // to 1, so it ends in FF: ":0100000000FF". The record type is 0 and needs no place in the sum.
    pair(-sum & 255);
    return line + "\n";
}

TEST(RecordInclude, ReadingStopsOnceTheAllowanceIsSpent) {
    std::string file;
    // The allowance of 16384 bytes is used up by 512 of these 520 records, so the last one read
    // has i = 511 and value 127. Running out is no error: assembly goes on, and the 0xee lands
    // right behind at offset 16384.
    for (int i = 0; i < 520; ++i) file += HexRecord(i * 32, 32, i & 0x7f);  // 16640 bytes
    auto r = RunInMemory({"-q", "t.asm"}, {{"t.asm", " include \"big.hex\"\n db 0xee\n"}, {"big.hex", file}});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    std::string bin = r.File("t.bin");
    ASSERT_EQ(bin.size(), 16384u + 1);
    EXPECT_EQ(static_cast<unsigned char>(bin[16383]), 511 & 0x7f);
    EXPECT_EQ(static_cast<unsigned char>(bin[16384]), 0xee);

    // The bytes before the checksum sum to 1, so a valid record would end in FF.
    file += ":01000000000E\n";  // a bad checksum after the allowance is never read
    auto bad = RunInMemory({"-q", "t.asm"}, {{"t.asm", " include \"big.hex\"\n"}, {"big.hex", file}});
    EXPECT_EQ(bad.exitCode, 0) << bad.out;
}

TEST(RecordInclude, ProgressAndVerboseMessagesGoToStandardError) {
    std::string file;
    // Fifty one-byte records make fifty lines, enough for the progress count to show at 25 and
    // again at 50. Each count ends in a carriage return, so the next overwrites it on a terminal.
    for (int i = 0; i < 50; ++i) file += HexRecord(i, 1, 0);
    auto r = RunInMemory({"-v", "t.asm"}, {{"t.asm", " include \"r.hex\"\n"}, {"r.hex", file}});
    EXPECT_NE(r.err.find("\rReading from file \"r.hex\"\n"), std::string::npos);
    EXPECT_NE(r.err.find("Reading line    25\r"), std::string::npos);
    EXPECT_NE(r.err.find("Reading line    50\r"), std::string::npos);
    auto quiet = RunInMemory({"-q", "t.asm"}, {{"t.asm", " include \"r.hex\"\n"}, {"r.hex", file}});
    EXPECT_EQ(quiet.err, "");
}

}  // namespace
}  // namespace velk

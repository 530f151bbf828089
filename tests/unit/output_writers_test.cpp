// The output writers: S-record and Intel-hex records with their closing
// records, the binary range with its summary, and failing output files.
#include <gtest/gtest.h>

#include <string>

#include "core/assembler.h"
#include "core/output_writers.h"

namespace velk {
namespace {

// Fills the memory image with PutByte, runs WriteBinary and compares the resulting files byte for
// byte. The format argument selects the binary range (0), S-records (1) or Intel hex (2). The
// binary format also writes a summary to the listing, so the fixture opens one and sets it past
// its first header with paging off. Listing() closes that stream and is therefore called after the
// writes whose summary it checks.
struct WriterFixture : ::testing::Test {
    StringConsole console;
    MemoryFileSystem fs;
    Assembler a{kVelkProfile, console, fs};

    WriterFixture() {
        Startup(a, -1);
        a.lst.outFile = std::make_unique<OutStream>(fs.Create("t.lst"), "t.lst");
        a.lst.LineNumber = 0;
        a.lst.PageNum = 1;
        a.opt.NumLines = 0;
    }
    void Bytes(int address, int count) {
        // Each cell gets the low byte of its own address, so a misplaced byte shows up in the
        // expected text.
        for (int i = 0; i < count; ++i) PutByte(a, address + i, address + i);
    }
    std::string Listing() {
        a.lst.outFile->Close();
        return fs.files["t.lst"];
    }
    int ExitCodeOf(const std::string& name, int format) {
        try {
            // The last argument is the size of the range to write; 65536 covers the whole address
            // space.
            WriteBinary(a, name, format, 65536);
        } catch (const RunExit& e) {
            return e.code;
        }
        // Zero means that WriteBinary returned without ending the run.
        return 0;
    }
};

TEST_F(WriterFixture, OneZeroByte) {
    PutByte(a, 0, 0);
    WriteBinary(a, "t.s19", 1, 65536);
    WriteBinary(a, "t.hex", 2, 65536);
    // The count 04 covers two address bytes, one data byte and the checksum, which is the inverted
    // sum: 04 gives FB. The S5 record holds the number of data records.
    EXPECT_EQ(fs.files["t.s19"], "S104000000FB\nS5030001FB\n");  // no S9 without a start
    // Here the checksum is the negated sum, so 01 gives FF.
    EXPECT_EQ(fs.files["t.hex"], ":0100000000FF\n:00000001FF\n");
    EXPECT_EQ(Listing(), "");  // only the binary format writes a summary
}

TEST_F(WriterFixture, RecordsNeverCrossA32ByteBoundary) {
    // The 36 bytes run from 0x101E to 0x1041 and are split at 0x1020 and 0x1040 into 2, 32 and 2,
    // hence the S5 count of 3.
    Bytes(0x101E, 0x24);
    WriteBinary(a, "t.s19", 1, 65536);
    WriteBinary(a, "t.hex", 2, 65536);
    EXPECT_EQ(fs.files["t.s19"],
              "S105101E1E1F8F\n"
              "S1231020202122232425262728292A2B2C2D2E2F303132333435363738393A3B3C3D3E3FBC\n"
              "S1051040404129\n"
              "S5030003F9\n");
    EXPECT_EQ(fs.files["t.hex"],
              ":02101E001E1F93\n"
              ":20102000202122232425262728292A2B2C2D2E2F303132333435363738393A3B3C3D3E3FC0\n"
              ":0210400040412D\n"
              ":00000001FF\n");
}

TEST_F(WriterFixture, StartAddressRecords) {
    PutByte(a, 0, 0);
    a.dir.StartAddress = 0x1234;
    a.opt.Verbose = 1;
    WriteBinary(a, "t.s19", 1, 65536);
    WriteBinary(a, "t.hex", 2, 65536);
    // The start address adds an S9 record: 03 + 12 + 34 = 49, inverted B6. In Intel hex it goes
    // into the address field of the closing record instead: 12 + 34 + 01 = 47, negated B9.
    EXPECT_EQ(fs.files["t.s19"], "S104000000FB\nS5030001FB\nS9031234B6\n");
    EXPECT_EQ(fs.files["t.hex"], ":0100000000FF\n:00123401B9\n");
    EXPECT_EQ(console.out,
              "Writing s-records file \"t.s19\".\n"
              "Program start address is at $1234 (4660).\n"
              "Writing intel-hex file \"t.hex\".\n"
              "Program start address is at $1234 (4660).\n");
}

TEST_F(WriterFixture, ZeroFillMakesAddressZeroTheStart) {
    ASSERT_EQ(Startup(a, 0), 0);
    a.opt.Filler = 0;
    a.opt.Verbose = 1;
    WriteBinary(a, "t.s19", 1, 65536);
    // No byte was written, so the record count is 0, but with a zero filler WriteBinary takes
    // address 0 as the start and adds the S9 record that an image filled with FF does not get.
    EXPECT_EQ(fs.files["t.s19"], "S5030000FC\nS9030000FC\n");
    EXPECT_EQ(a.dir.StartAddress, 0);
    WriteBinary(a, "t.hex", 2, 65536);
    EXPECT_EQ(fs.files["t.hex"], ":00000001FF\n");
    EXPECT_NE(console.out.find("Program start address is at $0000 (0).\n"), std::string::npos);
}

TEST_F(WriterFixture, BinaryCoversFirstToLastUsedAddress) {
    Bytes(0x100, 0x100);
    Bytes(0x300, 3);
    a.opt.Verbose = 1;
    WriteBinary(a, "t.bin", 0, 65536);
    const std::string& bin = fs.files["t.bin"];
    // From 0x100 through 0x302 is 0x203 = 515 bytes. File offsets are relative to the first used
    // address, so the gap at 0x200 starts at offset 0x100 and the last three bytes at 0x200.
    ASSERT_EQ(bin.size(), 515u);
    EXPECT_EQ(bin[0], '\0');
    EXPECT_EQ(bin[0xFF], '\xff');
    EXPECT_EQ(bin.substr(0x100, 0x100), std::string(0x100, '\xff'));  // the gap holds the fill byte
    EXPECT_EQ(bin.substr(0x200), std::string("\x00\x01\x02", 3));
    const std::string summary = "Wrote binary from address $0100 through $0302.\nTotal size 515 bytes.\n";
    EXPECT_EQ(Listing(), summary + "\f");
    EXPECT_EQ(console.out, "Checking binary file boundaries.\nWriting binary file \"t.bin\".\n" + summary);
}

TEST_F(WriterFixture, BinaryStartAddressAndZeroFill) {
    ASSERT_EQ(Startup(a, 0), 0);
    a.opt.Filler = 0;
    Bytes(0x10, 1);
    Bytes(0x12, 1);
    a.dir.StartAddress = 0x12;
    WriteBinary(a, "t.bin", 0, 65536);
    // The unused 0x11 appears as the zero filler. The explicit length is needed because the text
    // contains a zero byte.
    EXPECT_EQ(fs.files["t.bin"], std::string("\x10\x00\x12", 3));
    EXPECT_EQ(Listing(),
              "Wrote binary from address $0010 through $0012.\nTotal size 3 bytes.\n"
              "Program start address is at $0012 (18).\n\f");
}

TEST_F(WriterFixture, NoCodeMakesNoBinaryFile) {
    WriteBinary(a, "t.bin", 0, 65536);
    // Tested with count(), since indexing the map would itself create the entry.
    EXPECT_EQ(fs.files.count("t.bin"), 0u);
    EXPECT_EQ(Listing(), "No code generated.\n\f");
    WriteBinary(a, "t.s19", 1, 65536);
    // Unlike the binary format, S-records produce a file even without code, holding just a record
    // count of 0.
    EXPECT_EQ(fs.files["t.s19"], "S5030000FC\n");
}

TEST_F(WriterFixture, SizeLimitsTheCoveredRange) {
    // Covers 0x1FFE to 0x2000. A size of 0x2000 makes 0x1FFF the last address written, so the
    // third byte is dropped in both formats.
    Bytes(0x1FFE, 3);
    WriteBinary(a, "t.bin", 0, 0x2000);
    WriteBinary(a, "t.hex", 2, 0x2000);
    EXPECT_EQ(fs.files["t.bin"], "\xfe\xff");
    EXPECT_EQ(fs.files["t.hex"], ":021FFE00FEFFE4\n:00000001FF\n");
}

TEST_F(WriterFixture, UnwritableOutputEndsTheRun) {
    PutByte(a, 0, 0);
    // Fails when the file is created, whereas the full files below fail on closing; both end in
    // the same message and exit code 2.
    fs.unwritable["t.s19"] = true;
    EXPECT_EQ(ExitCodeOf("t.s19", 1), 2);
    EXPECT_EQ(console.out, "Can't create output file t.s19.\n");
    console.out.clear();
    fs.full["t.hex"] = true;  // a write error shows when the file is closed
    EXPECT_EQ(ExitCodeOf("t.hex", 2), 2);
    EXPECT_EQ(console.out, "Can't create output file t.hex.\n");
    console.out.clear();
    fs.full["t.bin"] = true;
    EXPECT_EQ(ExitCodeOf("t.bin", 0), 2);
    EXPECT_EQ(console.out, "Can't create output file t.bin.\n");
    // The summary is already in the listing when closing the binary file fails, so it stays there
    // although the run ends with an error.
    EXPECT_EQ(Listing(), "Wrote binary from address $0000 through $0000.\nTotal size 1 bytes.\n\f");
}

}  // namespace
}  // namespace velk

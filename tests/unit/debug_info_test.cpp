// The debug-information file: header record, big-endian writers and the
// line table with its full and short entries.
#include <gtest/gtest.h>

#include <string>

#include "core/assembler.h"

namespace velk {
namespace {

struct DebugFixture : ::testing::Test {
    StringConsole console;
    MemoryFileSystem fs;
    Assembler a{kVelkProfile, console, fs};

    std::string Bytes(const char* name = "t.dbg") {
        a.dbg.debugFile->Close();
        return fs.files[name];
    }
    void Open() {
        a.dbg.debugFile = std::make_unique<OutStream>(fs.Create("t.dbg"), "t.dbg");
    }
};

TEST_F(DebugFixture, HeaderRecord) {
    // Worked out by hand: 31 bytes, so the length characters are '0' + 0 and
    // '0' + 31; the checksum rotates and adds every byte before it.
    a.dbg.debugFile = CreateBinary(a, "t.dbg", "X", 60, 0, "Y");
    ASSERT_TRUE(a.dbg.debugFile);
    EXPECT_EQ(Bytes(), std::string("INFO0O\b\b\b\b\b\bX [0.60]\r\nY\r\n\x1a\x00\x00\x01\x07U", 31));

    a.dbg.debugFile = CreateBinary(a, "u.dbg", "X", 999, 0x8000, "Y");
    ASSERT_TRUE(a.dbg.debugFile);
    EXPECT_EQ(Bytes("u.dbg"), std::string("INFO0O\b\b\b\b\b\bX [9.99]\r\nY\r\n\x1a\x00\x80\x01" "dV", 31));

    a.dbg.debugFile = CreateBinary(a, "v.dbg", kDebugIdent, 60, 0, DebugNotice());
    std::string real = Bytes("v.dbg");
    EXPECT_EQ(real.size(), static_cast<size_t>((real[4] - '0') * 64 + (real[5] - '0')));
    EXPECT_NE(real.find(std::string(kDebugIdent) + " [0.60]\r\n" + DebugNotice() + "\r\n\x1a"), std::string::npos);
}

TEST_F(DebugFixture, HeaderRefusals) {
    EXPECT_FALSE(CreateBinary(a, "t.dbg", "X", 1000, 0, "Y"));
    EXPECT_EQ(fs.files.count("t.dbg"), 0u);
    fs.unwritable["w.dbg"] = true;
    EXPECT_FALSE(CreateBinary(a, "w.dbg", "X", 60, 0, "Y"));
    fs.full["f.dbg"] = true;  // created, but the header does not get written
    EXPECT_FALSE(CreateBinary(a, "f.dbg", "X", 60, 0, "Y"));
}

TEST_F(DebugFixture, BigEndianWriters) {
    Open();
    puti(0x12345678, *a.dbg.debugFile);
    putl(0x5A000501, *a.dbg.debugFile);
    putl(-2, *a.dbg.debugFile);
    EXPECT_EQ(Bytes(), std::string("\x56\x78\x5a\x00\x05\x01\xff\xff\xff\xfe", 10));
}

TEST_F(DebugFixture, EmptyLineTableIsOneZero) {
    Open();
    ListDebugInfo(a);
    EXPECT_EQ(Bytes(), std::string(1, '\0'));
}

TEST_F(DebugFixture, LineEntries) {
    Open();
    // Stored out of address order; the table is written in address order.
    StoreDebugInfo(a, 0x101, 0, 11);
    StoreDebugInfo(a, 0x100, 0, 10);
    StoreDebugInfo(a, 0x103, 0, 12);
    StoreDebugInfo(a, 0x103, 0, 99);  // the first statement at an address wins
    StoreDebugInfo(a, 0x104, 0, 12);  // same line (a macro's later code): nothing
    StoreDebugInfo(a, 0x105, 0, 212); // 200 lines on: full entry
    StoreDebugInfo(a, 0x205, 0, 213); // 256 bytes on: full entry
    StoreDebugInfo(a, 0x206, 1, 214); // another file: full entry
    StoreDebugInfo(a, 0x2FF, 1, 215); // 249 bytes and 1 line on: short
    StoreDebugInfo(a, 0x300, 1, 200); // a line back: full entry
    StoreDebugInfo(a, 0x301, 130, 201);  // file numbers above 127 keep their low bits
    StoreDebugInfo(a, 0x10002, 1, 300);  // past the top: after every 16-bit address
    ListDebugInfo(a);
    const unsigned char expected[] = {
        0x80, 0x00, 10,  0x01, 0x00,  // file 0, line 10, 0x100
        0x01, 0x01,                   // line 11, 0x101
        0x01, 0x02,                   // line 12, 0x103
        0x80, 0x00, 212, 0x01, 0x05,  //
        0x80, 0x00, 213, 0x02, 0x05,  //
        0x81, 0x00, 214, 0x02, 0x06,  //
        0x01, 0xF9,                   //
        0x81, 0x00, 200, 0x03, 0x00,  //
        0x82, 0x00, 201, 0x03, 0x01,  //
        0x81, 0x01, 0x2C, 0x00, 0x02, //
        0x00};
    EXPECT_EQ(Bytes(), std::string(reinterpret_cast<const char*>(expected), sizeof expected));
}

}  // namespace
}  // namespace velk

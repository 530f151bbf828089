// The listing: the layouts of a listed line, page accounting with both
// header forms, centred titles and the list/nolist/page/title directives.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/assembler.h"

namespace velk {
namespace {

// Checks what the assembler writes to its listing, using an in-memory file system so that results
// can be compared as strings. The tests set the assembler's state by hand and call PrintLine,
// NewLine, Center or ListCtl directly, without assembling a source. LineNumber and PageNum steer
// the headers: tests of single lines start past the first header, while tests of pages let NewLine
// write it. Listing() closes the stream before reading it, so Reset() must open a new one before
// more output can be collected.
const std::string kTitle = "VELK Assembler for i8080 [1.42].";

struct ListingFixture : ::testing::Test {
    StringConsole console;
    MemoryFileSystem fs;
    // Declared after the console and file system because its constructor takes both, and members
    // are initialised in declaration order.
    Assembler a{kVelkProfile, console, fs};

    ListingFixture() { Reset(); }
    void Reset() {
        Startup(a, -1);
        // Assigning a new stream destroys the previous one, which lets a test call Reset() between
        // cases.
        a.lst.outFile = std::make_unique<OutStream>(fs.Create("t.lst"), "t.lst");
        a.lst.ProgramTitle = kTitle;
        a.lst.ListTitle = "t.asm";
    }
    // Pretends the first page header has been written.
    void SkipHeader() {
        a.lst.LineNumber = 0;
        a.lst.PageNum = 1;
    }
    std::string Listing() {
        a.lst.outFile->Close();
        return fs.files["t.lst"];
    }
    // One statement at `address` that emitted `bytes` (0, 1, 2, ...).
    void Line(const char* text, int32_t address, int bytes) {
        std::strcpy(a.src.LineBuffer, text);
        // PrintLine writes nothing while this flag is clear, and clears it itself, so it must be
        // set again for each line.
        a.src.NeedListing = 1;
        a.mem.LocationCounter = address;
        // Zeroed before the loop because each EmitB adds one to it, and PrintLine takes the number
        // of listed bytes from the result.
        a.mem.ByteCount = 0;
        for (int i = 0; i < bytes; ++i) EmitB(a, i);
    }
    std::string Listed() {
        PrintLine(a);
        return Listing();
    }
};

// One listed line: the statement state to set up and the exact text expected. The byte field holds
// eight bytes in full; with ten it shows seven and two dots, 7 * 2 + 2 = 16 characters.
struct LayoutCase {
    const char* name;
    const char* text;
    int32_t address;
    int bytes;
    // A name here makes the address appear even when no bytes were emitted, as in "label alone";
    // with neither, as in "comment", the address field stays blank.
    const char* label;
    // Segment 2 is bss: the line shows the address with "=" and no bytes, although the location
    // counter still moves.
    int segment;
    int hasLabel;
    // Listed in place of the address when hasLabel is set. Values from -32768 up to 16 bits take
    // four digits, so -1 gives ffff; outside that range eight are used, so 74565 gives 00012345
    // and -32769 gives ffff7fff.
    int32_t value;
    // Shown only with showCycles: 4 gives "[ 4]", 99 gives empty brackets for an instruction
    // without a fixed count, and 0 leaves the columns blank.
    int cycles;
    int showCycles;
    const char* expected;
};

// The byte field is 16 characters wide; the source text follows a one-
// character marker, so it starts in column 25 (30 with -c).
const LayoutCase kLayouts[] = {
    {"one byte", " nop\n", 0x100, 1, "", 0, 0, 0, 4, 0, "0100 : 00                nop\n"},
    {"eight bytes", " db 0\n", 0x200, 8, "", 0, 0, 0, 0, 0, "0200 : 0001020304050607  db 0\n"},
    {"ten bytes", " db 0\n", 0x200, 10, "", 0, 0, 0, 0, 0, "0200 : 00010203040506..  db 0\n"},
    {"label alone", "here:\n", 0x10, 0, "here", 0, 0, 0, 0, 0, "0010 :                  here:\n"},
    {"comment", "; note\n", 0x10, 0, "", 0, 0, 0, 0, 0, "                        ; note\n"},
    {"bss label", "buf ds 4\n", 0x8000, 4, "buf", 2, 0, 0, 0, 0, "8000 =                  buf ds 4\n"},
    {"bss without label", " ds 2\n", 0x8004, 2, "", 2, 0, 0, 0, 0, "8004 =                   ds 2\n"},
    {"address past the top", " nop\n", 0x10000, 1, "", 0, 0, 0, 4, 0, "10000 : 00                nop\n"},
    {"value 16", "x equ 16\n", 0, 0, "x", 0, 1, 16, 0, 0, "0010 =                  x equ 16\n"},
    {"value -1", "x equ -1\n", 0, 0, "x", 0, 1, -1, 0, 0, "ffff =                  x equ -1\n"},
    {"value -32768", "x equ y\n", 0, 0, "x", 0, 1, -32768, 0, 0, "8000 =                  x equ y\n"},
    {"value 74565", "x equ y\n", 0, 0, "x", 0, 1, 74565, 0, 0, "00012345 =              x equ y\n"},
    {"value -32769", "x equ y\n", 0, 0, "x", 0, 1, -32769, 0, 0, "ffff7fff =              x equ y\n"},
    {"cycles", " nop\n", 0x100, 1, "", 0, 0, 0, 4, 1, "0100 : 00               [ 4]  nop\n"},
    {"cycles two digits", " ldir\n", 0x100, 2, "", 0, 0, 0, 21, 1, "0100 : 0001             [21]  ldir\n"},
    {"no fixed count", " ldir\n", 0x100, 2, "", 0, 0, 0, 99, 1, "0100 : 0001             [  ]  ldir\n"},
    {"directive with -c", " db 0\n", 0x100, 1, "", 0, 0, 0, 0, 1, "0100 : 00                     db 0\n"},
    {"value with -c", "x equ 1\n", 0, 0, "x", 0, 1, 1, 0, 1, "0001 =                       x equ 1\n"},
};

TEST_F(ListingFixture, LineLayouts) {
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(c.name);
        fs.files.clear();
        // The previous case closed the listing, so each case needs a new stream, and SkipHeader
        // must follow to keep the header out of the expected text.
        Reset();
        SkipHeader();
        a.opt.NumLines = 0;
        a.opt.ShowCycles = c.showCycles;
        // The cycle field "[ 4] " takes five columns, which moves the source text from column 25
        // to 30.
        a.opt.LeftOffset = c.showCycles ? 30 : 25;
        // Set before Line(), because EmitB looks at the segment to decide whether bytes are
        // stored.
        a.mem.CurrSegment = c.segment;
        Line(c.text, c.address, c.bytes);
        a.st.Label = c.label;
        a.st.HasLabel = c.hasLabel;
        a.st.LabelValue = c.value;
        a.st.Cycles = c.cycles;
        EXPECT_EQ(Listed(), c.expected);
        EXPECT_EQ(a.src.NeedListing, 0);
    }
}

TEST_F(ListingFixture, MacroLinesNeedTheExpandOption) {
    SkipHeader();
    Line(" nop\n", 0x100, 1);
    a.st.InMacroLine = 1;
    // Nothing is written for a macro line without the option, yet the flag is cleared, so the line
    // is dropped and not left pending.
    PrintLine(a);
    EXPECT_EQ(a.src.NeedListing, 0);
    a.opt.macroExpand = 1;
    PrintLine(a);  // NeedListing is clear: nothing
    a.src.NeedListing = 1;
    // The ">" fills the one-character marker column just before the source text.
    EXPECT_EQ(Listed(), "0100 : 00              > nop\n");
}

TEST_F(ListingFixture, LongSourceLinesAreCutToTheWidth) {
    SkipHeader();
    // With the text at column 25 a width of 60 leaves 60 - 25 = 35 characters; at offset 30 it
    // leaves 30, so the same text loses five.
    a.opt.Width = 60;
    const std::string text35(35, 'a');
    Line((text35 + "\n").c_str(), 0, 0);  // fits exactly
    PrintLine(a);
    Line((text35 + "bcd\n").c_str(), 0, 0);
    PrintLine(a);
    a.opt.ShowCycles = 1;
    a.opt.LeftOffset = 30;
    Line((text35 + "\n").c_str(), 0, 0);
    PrintLine(a);
    const std::string blank24(24, ' ');
    EXPECT_EQ(Listing(), blank24 + text35 + "\n" + blank24 + text35 + "\n" + blank24 + "     " +
                             std::string(30, 'a') + "\n");
    a.opt.LeftOffset = 200;  // more -c options than the width holds
    Line("abc\n", 0, 0);
    PrintLine(a);
    // The cut is made in LineBuffer itself, so it can be checked there. With no room left, only
    // the newline remains.
    EXPECT_STREQ(a.src.LineBuffer, "\n");
}

TEST_F(ListingFixture, HeaderForms) {
    NewLine(a);
    std::string narrow = Listing();
    // Both header lines are 78 characters long: 32 of title, 37 blanks and 9 for the page number,
    // then 35 + 7 + 36 for the ruled file title.
    EXPECT_EQ(narrow, kTitle + std::string(37, ' ') + "Page    1\n" + std::string(35, '-') + " t.asm " +
                          std::string(36, '-') + "\n\n");

    fs.files.clear();
    Reset();
    a.opt.Width = 120;
    // Minus one forces a page break at the next NewLine; this one produces page 2, whose header
    // starts with a form feed.
    a.lst.LineNumber = -1;
    NewLine(a);
    std::string wide = Listing();
    ASSERT_EQ(wide[0], '\f');  // not the first page
    std::string first = wide.substr(1, wide.find('\n') - 1);
    // One less than the width of 120. The extra room is what lets the author notice into the
    // header.
    EXPECT_EQ(first.size(), 119u);
    // Searching backwards from position 0 can match only there, so this is a starts-with test.
    EXPECT_EQ(first.rfind(kTitle + "  " + AuthorNotice() + " ", 0), 0u);
    EXPECT_EQ(first.substr(first.size() - 9), "Page    2");
}

TEST_F(ListingFixture, PagesHoldTheirLength) {
    // The header takes three lines, the last one blank, leaving 20 - 3 = 17 per page. Forty lines
    // fill two pages and put six on the third.
    a.opt.NumLines = 20;
    NewLine(a);
    for (int i = 1; i <= 40; ++i) {
        a.lst.outFile->Printf("%d\n", i);
        NewLine(a);
    }
    std::string text = Listing();
    // 17 lines under each header: the second header follows line 17.
    size_t second = text.find("\fVELK");
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(text.substr(second - 3, 3), "17\n");
    size_t third = text.find("\fVELK", second + 1);
    ASSERT_NE(third, std::string::npos);
    EXPECT_EQ(text.substr(third - 3, 3), "34\n");
    EXPECT_NE(text.find("Page    3\n"), std::string::npos);
    EXPECT_EQ(text.find("Page    4"), std::string::npos);
    EXPECT_EQ(a.lst.PageNum, 3);
}

TEST_F(ListingFixture, WithoutPagingOnlyForcedBreaksStartPages) {
    a.opt.NumLines = 0;
    NewLine(a);
    for (int i = 0; i < 200; ++i) NewLine(a);
    EXPECT_EQ(a.lst.PageNum, 1);
    a.lst.LineNumber = -1;
    NewLine(a);
    EXPECT_EQ(a.lst.PageNum, 2);
    EXPECT_EQ(a.lst.ListBeenOn, 1);
}

TEST_F(ListingFixture, CenteredTitles) {
    a.opt.Width = 60;
    // An empty title gives a full rule of 60 dashes. Otherwise the line is 59 wide: "ab" with its
    // two blanks leaves 55 dashes, 27 before and 28 after, the odd one going to the right. A title
    // of 58 leaves no room for dashes.
    Center(a, "");
    Center(a, "ab");
    Center(a, "abc");
    Center(a, std::string(58, 'x'));
    EXPECT_EQ(Listing(), std::string(60, '-') + "\n" + std::string(27, '-') + " ab " + std::string(28, '-') + "\n" +
                             std::string(27, '-') + " abc " + std::string(27, '-') + "\n" + " " +
                             std::string(58, 'x') + " \n");
}

TEST_F(ListingFixture, ListAndNolistCount) {
    // The option is a counter, not a switch: two nolists take it from 1 to -1, and one list brings
    // it back only to 0.
    a.opt.Listing = 1;
    ListCtl(a, 0);
    ListCtl(a, 0);
    ListCtl(a, 1);
    EXPECT_EQ(a.opt.Listing, 0);
    a.opt.Listing = -12345;
    EXPECT_EQ(ListCtl(a, 1), 0);
    EXPECT_EQ(a.opt.Listing, -12344);
}

TEST_F(ListingFixture, PageDirective) {
    SkipHeader();
    a.opt.Listing = 1;
    a.opt.NumLines = 65;
    // Runs one page directive. Marker 1 says that an operand is on the stack, and Clear() removes
    // what the previous call left there.
    auto page = [&](int marker, int kind, int32_t n) {
        a.vs.Clear();
        a.vs.Marker = marker;
        if (marker) Push(a, kind, n);
        return ListCtl(a, 2);
    };
    EXPECT_EQ(page(1, KNumber, 0), 14);
    EXPECT_EQ(page(1, KNumber, 100), 14);
    EXPECT_EQ(page(0, 0, 0), 0);
    EXPECT_EQ(a.lst.LineNumber, 0);  // nothing listed yet
    a.lst.ListBeenOn = 1;
    a.lst.LineNumber = 50;
    // The operand asks for that many free lines: 50 + 15 = 65 still fits in NumLines, while 50 +
    // 16 = 66 forces a break by setting LineNumber to -1.
    EXPECT_EQ(page(1, KNumber, 15), 0);  // 15 more lines fit
    EXPECT_EQ(a.lst.LineNumber, 50);
    EXPECT_EQ(page(1, KNumber, 16), 0);
    EXPECT_EQ(a.lst.LineNumber, -1);
    a.lst.LineNumber = 0;
    EXPECT_EQ(page(1, KUndefined, 0), 0);  // undefined in pass 1: no check
    EXPECT_EQ(a.lst.LineNumber, 0);
    EXPECT_EQ(page(0, 0, 0), 0);
    EXPECT_EQ(a.lst.LineNumber, -1);
    a.lst.LineNumber = 0;
    // With listing off the directive is accepted but requests no page break.
    a.opt.Listing = 0;
    EXPECT_EQ(page(0, 0, 0), 0);
    EXPECT_EQ(a.lst.LineNumber, 0);
}

TEST_F(ListingFixture, TitleShowsInTheNextHeader) {
    a.vs.Clear();
    PushString(a, "New Title", 9);
    EXPECT_EQ(ListCtl(a, 3), 0);
    EXPECT_EQ(a.lst.ListTitle, "New Title");
    NewLine(a);
    EXPECT_NE(Listing().find(" New Title "), std::string::npos);

    StringConsole console2;
    MemoryFileSystem fs2;
    Assembler dos{kVelkDosProfile, console2, fs2};
    // This assembler has no listing file, so only the stored title is checked; under the DOS
    // profile it ends up in upper case.
    PushString(dos, "Mixed Case 1", 12);
    EXPECT_EQ(ListCtl(dos, 3), 0);
    EXPECT_EQ(dos.lst.ListTitle, "MIXED CASE 1");
}

}  // namespace
}  // namespace velk

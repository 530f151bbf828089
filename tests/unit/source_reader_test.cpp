// Lines as the reader delivers them: cuts, control characters, the end
// mark, line ends, nested files and the line numbers that go with them.
#include <gtest/gtest.h>

#include "core/assembler.h"
#include "support/test_support.h"

using namespace velk;

namespace {

struct Reader {
    StringConsole console;
    MemoryFileSystem fs;
    Assembler a{kVelkProfile, console, fs};

    // Every line of `name` as "line-number:text", the pushed files included.
    std::vector<std::string> Read(const std::string& name) {
        std::vector<std::string> lines;
        EXPECT_EQ(PushFile(a, name), 0);
        for (int i = 0; i < 10000; ++i) {
            int rc = ReadLine(a);
            if (rc != 0) break;
            std::string text = a.src.LineBuffer;
            text.pop_back();  // the line feed every line ends with
            lines.push_back(std::to_string(a.src.FileStack[a.src.FSP].line) + ":" + text);
            if (text.rfind("push ", 0) == 0) PushFile(a, text.substr(5));
        }
        return lines;
    }
};

TEST(SourceReader, CutsLongLinesKeepingTheirNumber) {
    Reader r;
    r.fs.files["a"] = "one\n" + std::string(300, 'x') + "\nthree\n";
    auto lines = r.Read("a");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "2:" + std::string(251, 'x'));
    EXPECT_EQ(lines[2], "2:" + std::string(49, 'x'));
    EXPECT_EQ(lines[3], "3:three");
    EXPECT_EQ(r.a.src.TotalCount, 3u);
}

TEST(SourceReader, ControlCharactersCarriageReturnsAndTheEndMark) {
    Reader r;
    r.fs.files["a"] = std::string("a\tb\r\nc\0d\x7f\xff\f\n", 12) + "e\x1a" "ignored\n";
    auto lines = r.Read("a");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "1:a\tb");
    EXPECT_EQ(lines[1], "2:cd\x7f\xff");
    EXPECT_EQ(lines[2], "3:e");  // 0x1A ends the file; the text before it is a line
}

TEST(SourceReader, CarriageReturnOnlyFileIsOneLongLine) {
    Reader r;
    std::string text;
    for (int i = 0; i < 100; ++i) text += "abcd\r";
    r.fs.files["a"] = text;
    auto lines = r.Read("a");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), 2u + 251u);
    EXPECT_EQ(lines[1].size(), 2u + 149u);
    EXPECT_EQ(r.a.src.TotalCount, 1u);
}

TEST(SourceReader, NestedFilesResumeWithTheirLineNumbers) {
    Reader r;
    r.fs.files["main"] = "m1\npush mid\nm3\n";
    r.fs.files["mid"] = "d1\npush inner\nd3";  // no line feed at the end
    r.fs.files["inner"] = "i1\n";
    auto lines = r.Read("main");
    // The inner file ends with a line feed: an empty line follows its last
    // line. The middle file's unterminated "d3" is its line 3, and the main
    // file continues with the line after its include.
    std::vector<std::string> want = {"1:m1", "2:push mid", "1:d1", "2:push inner", "1:i1", "2:", "3:d3", "3:m3"};
    EXPECT_EQ(lines, want);
    EXPECT_EQ(r.a.src.TotalCount, 3u + 3u + 1u);
}

TEST(SourceReader, UnterminatedLastLineOfTheMainFileIsALine) {
    Reader r;
    r.fs.files["a"] = "one\ntwo";
    EXPECT_EQ(r.Read("a"), (std::vector<std::string>{"1:one", "2:two"}));
    EXPECT_EQ(r.a.src.TotalCount, 2u);
    EXPECT_EQ(ReadLine(r.a), 1);
}

TEST(SourceReader, NestingLimit) {
    Reader r;
    for (int i = 0; i < 25; ++i) r.fs.files[std::string("f").append(std::to_string(i))] = std::string("push f").append(std::to_string(i + 1)).append("\n");
    r.Read("f0");
    EXPECT_EQ(r.a.diag.NumErrors, 1u);
    EXPECT_NE(r.console.out.find("Include file nesting limit reached."), std::string::npos);
}

TEST(SourceReader, ProgressMessages) {
    std::string source;
    for (int i = 0; i < 100; ++i) source += " nop\n";
    auto quiet = velk::test::Assemble(source, {"-q", "-v"});
    EXPECT_EQ(quiet.err, "");
    auto verbose = velk::test::Assemble(source, {"-v"});
    EXPECT_NE(verbose.err.find("Reading line    25\r"), std::string::npos) << verbose.err;
    EXPECT_NE(verbose.err.find("\rReading from file \"t.asm\"\n"), std::string::npos);
    auto plain = velk::test::Assemble(source, {});
    EXPECT_EQ(plain.err, "Reading line   100\rReading line   100\r");
}

}  // namespace

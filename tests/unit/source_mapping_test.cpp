// Large sources mapped instead of read: the same assembly either way, and a
// mapped file that shrinks or is rewritten under the run reads as zeros
// past its end, never kills the process, and reports the change.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/assembler.h"

using namespace velk;

namespace {

class SourceMapping : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "velk-mapping-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    static std::string Slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Assembles `source` into `bin`; the exit code.
    static int Assemble(bool map, const std::string& source, const std::string& bin) {
        StringConsole console;
        RealFileSystem fs;
        fs.mapSources = map;
        const std::string output = "-o" + bin;
        const char* args[] = {"-x", "-q", "-n", output.c_str(), source.c_str()};
        return run(kVelkProfile, args, console, fs);
    }
    static std::shared_ptr<const SourceText> Take(const std::string& path, bool map = true) {
        RealFileSystem fs;
        fs.mapSources = map;
        std::shared_ptr<const SourceText> text;
        EXPECT_EQ(ReadSource(fs, path, text), ReadStatus::Ok);
        return text;
    }

    std::filesystem::path dir_;
};

// Lines of code that place bytes and define names, then a comment line that
// makes `size` bytes with `tail`.
std::string Program(size_t size, const std::string& tail) {
    std::string text = " org 0x100\n";
    for (int i = 0; text.size() + tail.size() + 100 < size; ++i) {
        text += Format("l%d: ld hl,l%d+%d\n db %d,'x' ; comment\n", i, i, i % 97, i % 256);
    }
    text += std::string(size - tail.size() - text.size() - 1, ';') + "\n";
    return text + tail;
}

TEST_F(SourceMapping, MappedSourceAssemblesAsReadOne) {
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    struct Case {
        const char* what;
        size_t size;
        std::string tail;
    };
    // A file that fills its last page and ends in blanks: the statement loop
    // looks past the blanks for a comment, to the byte after the file.
    const Case cases[] = {
        {"a large file", 300 * 1024 + 77, ""},
        {"blanks to the end of the last page", 20 * page, " nop\n  \t "},
        {"a line feed at the end of the last page", 17 * page, " nop\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string source = Write("m.asm", Program(c.size, c.tail));
        ASSERT_EQ(std::filesystem::file_size(source), c.size);
        const std::string read = (dir_ / "read.bin").string(), mapped = (dir_ / "mapped.bin").string();
        ASSERT_EQ(Assemble(false, source, read), 0);
        ASSERT_EQ(Assemble(true, source, mapped), 0);
        EXPECT_GT(Slurp(read).size(), 1000u);
        EXPECT_EQ(Slurp(mapped), Slurp(read));
    }
}

TEST_F(SourceMapping, OnlyLargeFilesAreMappedAndOnlyWhenAsked) {
    // A file read into memory keeps its text whatever happens to the file;
    // only a mapping sees it shrink.
    struct Case {
        size_t size;
        bool map;
        bool mapped;
    };
    const Case cases[] = {
        {RealFileSystem::kMapThreshold, true, true},
        {RealFileSystem::kMapThreshold - 1, true, false},
        {RealFileSystem::kMapThreshold * 4, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes, mapping " << (c.map ? "on" : "off"));
        const std::string path = Write("f.asm", std::string(c.size, 'a'));
        auto text = Take(path, c.map);
        ASSERT_TRUE(text);
        ASSERT_EQ(text->size(), c.size);
        // Followed by a zero byte, also where the file fills its last page.
        EXPECT_EQ(text->data()[c.size], '\0');
        ASSERT_EQ(::truncate(path.c_str(), 0), 0);
        EXPECT_EQ(text->Changed(), c.mapped);
        EXPECT_EQ(text->data()[c.size - 1], c.mapped ? '\0' : 'a');
    }
}

TEST_F(SourceMapping, FilesBeyondTheGuardsRangesAreRead) {
    // Each take opens the file anew; the guard keeps 64 ranges.
    const std::string path = Write("f.asm", std::string(RealFileSystem::kMapThreshold, 'a'));
    std::vector<std::shared_ptr<const SourceText>> texts;
    for (int i = 0; i < 65; ++i) texts.push_back(Take(path));
    // A range given back serves the next mapping.
    texts[10].reset();
    texts.push_back(Take(path));
    ASSERT_EQ(::truncate(path.c_str(), 0), 0);
    int mapped = 0;
    for (const auto& text : texts)
        if (text) mapped += text->Changed();
    EXPECT_EQ(mapped, 64);
    EXPECT_FALSE(texts[64]->Changed());
    EXPECT_TRUE(texts[65]->Changed());
}

TEST_F(SourceMapping, ShrunkFileReadsAsZerosPastItsNewEnd) {
    const size_t size = 200 * 1024 + 5;
    const std::string path = Write("f.asm", std::string(size, 'x'));
    auto text = Take(path);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->data()[size - 1], 'x');
    EXPECT_FALSE(text->Changed());
    // Cut in the middle of a page: the rest of that page and every page
    // after it are gone from the file.
    const size_t kept = 70 * 1024 + 123;
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kept)), 0);
    ::close(fd);
    size_t nonZero = 0;
    for (size_t i = kept; i < size; ++i) nonZero += text->data()[i] != 0;
    EXPECT_EQ(nonZero, 0u);
    EXPECT_EQ(text->data()[kept - 1], 'x');
    EXPECT_EQ(text->data()[size], '\0');
    EXPECT_TRUE(text->Changed());
}

// The process would have died of these without the guard, and still does
// (by the signal, or by the sanitizer's report of it).
bool DiedOfTheSignal(int status) { return !(WIFEXITED(status) && WEXITSTATUS(status) == 0); }

TEST_F(SourceMapping, OtherBusErrorsAreTakenAsBefore) {
    const std::string path = Write("f.asm", std::string(RealFileSystem::kMapThreshold, 'a'));
    const std::string other = Write("other", std::string(8192, 'b'));
    EXPECT_EXIT(
        {
            auto text = Take(path);
            ::raise(SIGBUS);
            std::exit(text ? 0 : 3);
        },
        DiedOfTheSignal, "");
    // A vanished page of a mapping the guard does not know.
    EXPECT_EXIT(
        {
            auto text = Take(path);
            const int fd = ::open(other.c_str(), O_RDWR);
            const void* at = ::mmap(nullptr, 8192, PROT_READ, MAP_PRIVATE, fd, 0);
            if (at == MAP_FAILED || ::ftruncate(fd, 0) != 0) std::exit(3);
            const volatile char* bytes = static_cast<const char*>(at);
            std::exit(bytes[4096] == 0 && text ? 0 : 4);
        },
        DiedOfTheSignal, "");
}

TEST_F(SourceMapping, FileWrittenInPlaceIsChanged) {
    const size_t size = 100 * 1024;
    struct Case {
        const char* what;
        void (*touch)(int fd);
        bool changed;
    };
    const Case cases[] = {
        {"untouched", [](int) {}, false},
        {"grown", [](int fd) { ASSERT_EQ(::pwrite(fd, "y\n", 2, 100 * 1024), 2); }, true},
        {"same length, another time",
         [](int fd) {
             ASSERT_EQ(::pwrite(fd, "y", 1, 10), 1);
             const struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
             ASSERT_EQ(::futimens(fd, times), 0);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Write("f.asm", std::string(size, 'x'));
        auto text = Take(path);
        ASSERT_TRUE(text);
        const int fd = ::open(path.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        c.touch(fd);
        ::close(fd);
        EXPECT_EQ(text->Changed(), c.changed);
        EXPECT_EQ(text->size(), size);
    }
}

}  // namespace

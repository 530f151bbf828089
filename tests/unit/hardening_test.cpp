// Bad input and failing resources: memory running out, pipes that never
// end, output that cannot be written. Each ends the run with its report and
// exit code, and no file is left half written.
#include <gtest/gtest.h>

#include <new>

#include "support/test_support.h"

namespace velk {
namespace {

// Files in memory, but opening `exhausting` runs out of memory.
class ExhaustingFileSystem : public MemoryFileSystem {
public:
    std::unique_ptr<InputFile> Open(const std::string& name) override {
        if (name == exhausting) throw std::bad_alloc();
        return MemoryFileSystem::Open(name);
    }
    std::string exhausting;
};

struct Outcome {
    int code;
    std::string out;
};

Outcome RunOver(MemoryFileSystem& fs, std::vector<const char*> args) {
    StringConsole console;
    int code = run(kVelkProfile, args, console, fs);
    return {code, console.out};
}

TEST(Hardening, OutOfMemoryIsErrorTenWhereverTheSourceStands) {
    ExhaustingFileSystem fs;
    fs.files["t.asm"] = " nop\n include \"big.asm\"\n nop\n";
    fs.files["big.asm"] = " nop\n";
    fs.exhausting = "big.asm";
    Outcome inside = RunOver(fs, {"-q", "t.asm"});
    EXPECT_EQ(inside.code, 4);
    EXPECT_EQ(inside.out, "2: include \"big.asm\"\n\"t.asm\",2 : No memory.\n");
    EXPECT_EQ(fs.files.count("t.bin"), 0u);

    fs.exhausting = "t.asm";  // before any source is open
    Outcome start = RunOver(fs, {"-q", "t.asm"});
    EXPECT_EQ(start.code, 4);
    EXPECT_EQ(start.out, "VK80 : No memory.\n");
}

TEST(Hardening, PipesAreReadInBlocksAndBounded) {
    MemoryFileSystem fs;
    fs.files["t.asm"] = " include \"pipe.asm\"\n include \"pipe.bin\"\n";
    fs.files["pipe.asm"] = " db 1\n";
    fs.files["pipe.bin"] = std::string(20000, '\x55');
    fs.streams["pipe.asm"] = fs.streams["pipe.bin"] = true;
    Outcome small = RunOver(fs, {"-q", "t.asm"});
    ASSERT_EQ(small.code, 0) << small.out;
    EXPECT_EQ(fs.files["t.bin"], "\x01" + std::string(16384, '\x55'));

    // A pipe that delivers more than a source may hold ends the run as
    // memory running out does.
    fs.files["pipe.asm"] = std::string(kStreamLimit + 1, ';');
    Outcome big = RunOver(fs, {"-q", "t.asm"});
    EXPECT_EQ(big.code, 4);
    EXPECT_EQ(big.out, "1: include \"pipe.asm\"\n\"t.asm\",1 : No memory.\n");
}

TEST(Hardening, FailedWritesKeepTheEarlierFiles) {
    MemoryFileSystem fs;
    fs.files["t.asm"] = " db 1\n";
    for (const char* name : {"t.bin", "t.lst", "t.dbg"}) {
        fs.files[name] = "earlier";
        fs.full[name] = true;
        Outcome r = RunOver(fs, {"-q", "-g", "t.asm"});
        EXPECT_EQ(r.code, 2) << name;
        EXPECT_NE(r.out.find(std::string("Can't create output file ") + name + "."), std::string::npos) << r.out;
        EXPECT_EQ(fs.files[name], "earlier") << name;
        fs.full.erase(name);
    }
    // Errors in the source leave an earlier output as it was; the listing
    // of the failed run replaces the earlier one.
    fs.files["t.asm"] = " ld a,300\n";
    fs.files["t.bin"] = "earlier";
    EXPECT_EQ(RunOver(fs, {"-q", "t.asm"}).code, 3);
    EXPECT_EQ(fs.files["t.bin"], "earlier");
    EXPECT_NE(fs.files["t.lst"], "earlier");
}

}  // namespace
}  // namespace velk

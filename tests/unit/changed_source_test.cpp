// A source file that changes while the run holds it ends the run with exit
// status 2 before anything is written from it, wherever the change is seen.
#include <gtest/gtest.h>

#include "core/assembler.h"

using namespace velk;

namespace {

// Files in memory; the names in `changing` are offered as mappings that
// report a change from their `from`th question on.
class ChangingFileSystem : public MemoryFileSystem {
public:
    struct Probe {
        int from = 1;
        int asked = 0;
    };

    std::unique_ptr<InputFile> Open(const std::string& name) override {
        auto it = changing.find(name);
        if (it == changing.end() || !files.count(name)) return MemoryFileSystem::Open(name);
        return std::make_unique<MappedFile>(files.at(name), it->second);
    }

    std::map<std::string, Probe> changing;

private:
    class Mapping : public FileMapping {
    public:
        Mapping(std::string text, Probe& probe) : text_(std::move(text)), probe_(probe) {}
        const char* data() const override { return text_.data(); }
        size_t size() const override { return text_.size(); }
        bool Changed() const override { return ++probe_.asked >= probe_.from; }

    private:
        std::string text_;
        Probe& probe_;
    };

    class MappedFile : public InputFile {
    public:
        MappedFile(std::string text, Probe& probe) : text_(std::move(text)), probe_(probe) {}
        size_t Read(char*, size_t) override {
            ADD_FAILURE() << "a file that offers a mapping is read";
            return 0;
        }
        std::optional<uint64_t> RegularSize() const override { return text_.size(); }
        std::unique_ptr<FileMapping> Map() override { return std::make_unique<Mapping>(text_, probe_); }

    private:
        std::string text_;
        Probe& probe_;
    };
};

TEST(ChangedSource, EndsTheRunBeforeAnythingIsWritten) {
    const std::string program = " org 0x100\n ld a,1\n include \"inc.asm\"\n dw 0x1234\n";
    struct Case {
        const char* what;
        const Profile& profile;
        std::string main;      // the name given on the command line
        std::string source;
        std::string changing;  // the file that changes
        int from;              // 1: seen after pass 1, 2: after pass 2
        std::string report;
    };
    const Case cases[] = {
        {"main file, after pass 1", kVelkProfile, "t.asm", program, "t.asm", 1,
         "Source file t.asm changed while it was read.\n"},
        {"main file, after pass 2", kVelkProfile, "t.asm", program, "t.asm", 2,
         "Source file t.asm changed while it was read.\n"},
        {"included file", kVelkProfile, "t.asm", program, "inc.asm", 1,
         "Source file inc.asm changed while it was read.\n"},
        // The names a changed text leaves undefined are not reported.
        {"before the undefined names", kVelkProfile, "t.asm", program + " dw nowhere\n", "t.asm", 1,
         "Source file t.asm changed while it was read.\n"},
        {"velk-dos shows the name in lower case", kVelkDosProfile, "T.ASM", program, "T.ASM", 2,
         "Source file t.asm changed while it was read.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChangingFileSystem fs;
        fs.files[c.main] = c.source;
        fs.files["inc.asm"] = " db 0x55\n";
        fs.changing[c.changing].from = c.from;
        StringConsole console;
        const char* args[] = {"-q", "-l", c.main.c_str()};
        EXPECT_EQ(run(c.profile, args, console, fs), 2);
        EXPECT_EQ(console.out, c.report);
        // Asked once after each pass that ran.
        EXPECT_EQ(fs.changing[c.changing].asked, c.from);
        EXPECT_FALSE(fs.files.count("t.bin") || fs.files.count("T.bin")) << "the output was written";
    }
}

}  // namespace

// Processor selection: the level each -x value gives, its identification,
// its predefined symbols and the -v message.
#include <gtest/gtest.h>

#include <string>

#include "core/assembler.h"
#include "i80/cpu.h"
#include "support/test_support.h"

namespace velk::test {
namespace {

struct LevelCase {
    int option;        // ExtInstr as the command line leaves it
    int level;         // after SetCPU
    const char* name;  // returned; null for the 8080
    int32_t cpuId;
    const char* symbols;  // the predefined names, blank separated
};

const LevelCase kLevels[] = {
    {-2, 0, nullptr, 0x6901F900, "__8080__"},
    {0, 0, nullptr, 0x6901F900, "__8080__"},
    {1, 1, "8085", 0x6901F901, "__8085__"},
    {-1, 2, "Z80", 0x5A000500, "__Z80__"},
    {2, 2, "Z80", 0x5A000500, "__Z80__"},
    {3, 3, "Z80", 0x5A000501, "__Z80X__ __Z80__"},
    {4, 4, "Z180", 0x5A000502, "__Z180__"},
    {5, 5, "Z280", 0x5A000503, "__Z280__"},
};

const char* const kAllSymbols[] = {"__8080__", "__8085__", "__Z80__", "__Z80X__", "__Z180__", "__Z280__"};

TEST(SetCPU, NormalisesTheLevelAndDefinesItsSymbols) {
    for (const LevelCase& c : kLevels) {
        SCOPED_TRACE(c.option);
        StringConsole console;
        MemoryFileSystem fs;
        Assembler a{kVelkProfile, console, fs};
        a.opt.ExtInstr = c.option;
        const char* name = i80::SetCPU(a);
        EXPECT_EQ(a.opt.ExtInstr, c.level);
        EXPECT_EQ(a.CPUID, c.cpuId);
        EXPECT_EQ(name == nullptr ? std::string("-") : std::string(name), c.name == nullptr ? "-" : c.name);
        const std::string wanted = std::string(" ") + c.symbols + " ";
        for (const char* symbol : kAllSymbols) {
            const SymbolRecord* s = a.sym.Find(symbol);
            const bool expected = wanted.find(std::string(" ") + symbol + " ") != std::string::npos;
            ASSERT_EQ(s != nullptr, expected) << symbol;
            if (s == nullptr) continue;
            EXPECT_EQ(s->value, 1);
            EXPECT_EQ(s->kind, Fixed);
            EXPECT_EQ(s->flags, 0x50);
        }
    }
}

// The symbols exist before the first line in both passes, and a digit
// above 5 selects the 8080.
TEST(SetCPU, SymbolsSteerConditionalAssembly) {
    const char* source =
        "    if __8080__\n    db 0\n    endif\n"
        "    if __8085__\n    db 1\n    endif\n"
        "    if __Z80__\n    db 2\n    endif\n"
        "    if __Z80X__\n    db 3\n    endif\n"
        "    if __Z180__\n    db 4\n    endif\n"
        "    if __Z280__\n    db 5\n    endif\n";
    const std::pair<const char*, const char*> cases[] = {
        {"-x0", "00"}, {"-x9", "00"}, {"-x1", "01"}, {"-x", "02"},
        {"-x3", "02 03"}, {"-x4", "04"}, {"-x5", "05"},
    };
    for (const auto& [option, bytes] : cases) {
        const RunResult r = Assemble(source, {option});
        EXPECT_EQ(r.exitCode, 0) << option << r.out;
        EXPECT_EQ(Hex(r.File("t.bin")), bytes) << option;
    }
    EXPECT_EQ(Hex(Assemble(source).File("t.bin")), "00");
}

TEST(SetCPU, VerboseNamesTheExtensions) {
    EXPECT_NE(Assemble("    nop\n", {"-v", "-x"}).out.find("Z80 extensions enabled.\n"), std::string::npos);
    EXPECT_NE(Assemble("    nop\n", {"-v", "-x4"}).out.find("Z180 extensions enabled.\n"), std::string::npos);
    EXPECT_EQ(Assemble("    nop\n", {"-v"}).out.find("extensions enabled"), std::string::npos);
}

}  // namespace
}  // namespace velk::test

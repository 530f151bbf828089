// The C interface as a program linking libvelk.so uses it: only the public
// header is included.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "velk/velk.h"

namespace {

// An engine for one test, closed at its end.
struct Engine {
    explicit Engine(int level = VELK_Z80) { EXPECT_EQ(velk_open(level, &e), VELK_OK); }
    ~Engine() { velk_close(e); }
    // The bytes as hex, or "error N: text".
    std::string Asm(const char* source, uint32_t address = 0) {
        unsigned char* bytes = nullptr;
        size_t size = 99;
        const int rc = velk_asm(e, source, address, &bytes, &size);
        std::string out;
        if (rc != VELK_OK) {
            EXPECT_EQ(bytes, nullptr);
            EXPECT_EQ(size, 0u);
            return "error " + std::to_string(rc) + ": " + velk_last_error(e);
        }
        EXPECT_STREQ(velk_last_error(e), "");
        char hex[4];
        for (size_t i = 0; i < size; ++i) {
            std::snprintf(hex, sizeof hex, i ? " %02x" : "%02x", bytes[i]);
            out += hex;
        }
        velk_free(bytes);
        return out;
    }
    velk_engine* e = nullptr;
};

TEST(Engine, AssemblesAtAnAddress) {
    struct Case {
        int level;
        const char* source;
        uint32_t address;
        const char* bytes;
    } cases[] = {
        {VELK_Z80, "loop: djnz loop\n ld hl,loop\n", 0x8000, "10 fe 21 00 80"},
        {VELK_Z80, " ld a,($)\n", 0x1234, "3a 34 12"},
        {VELK_8080, " mvi a,1\n", 0, "error 7: \"source\",1 : Invalid mnemonic."},
        {VELK_8080, " ld a,1\n", 0, "3e 01"},
        {VELK_Z80_INDEX_BYTES, " ld ixh,5\n", 0, "dd 26 05"},
        {VELK_Z80, " ld ixh,5\n", 0, "error 1: \"source\",1 : Syntax error."},
        {VELK_Z180, " mlt bc\n tst a\n", 0x100, "ed 4c ed 3c"},
        {VELK_Z80, "", 0x8000, ""},
        {VELK_Z80, "; nothing placed\nx equ 5\n", 0, ""},
        {VELK_Z80, " ld a,300\n", 0, "error 14: \"source\",1 : Value not within allowed range."},
        {VELK_Z80, " nop\n jp undefined\n", 0, "error 15: File source, Line 2 : Undefined label undefined"},
        {VELK_Z80, "mac macro\n ld a,1000\n endm\n nop\n mac\n", 0,
         "error 14: \"source\",5 (mac) : Value not within allowed range."},
    };
    for (const Case& c : cases) {
        Engine e(c.level);
        EXPECT_EQ(e.Asm(c.source, c.address), c.bytes) << c.source;
    }
}

TEST(Engine, BytesRunFromTheAddressToTheLastOnePlaced) {
    Engine e;
    // Bytes placed above the address with a gap: the gap has the fill byte.
    EXPECT_EQ(e.Asm(" db 1\n org 0x8004\n db 2\n", 0x8000), "01 ff ff ff 02");
    ASSERT_EQ(velk_option(e.e, VELK_OPTION_FILL, 0), VELK_OK);
    EXPECT_EQ(e.Asm(" db 1\n ds 2\n db 2\n", 0x8000), "01 00 00 02");
    // Bytes below the address are not part of the result.
    EXPECT_EQ(e.Asm(" org 0x10\n db 7\n org 0x8000\n db 9\n", 0x8000), "09");
}

TEST(Engine, Options) {
    Engine e;
    EXPECT_EQ(e.Asm(" LD A,1\n"), "error 7: \"source\",1 : Invalid mnemonic.");
    ASSERT_EQ(velk_option(e.e, VELK_OPTION_IGNORE_CASE, 1), VELK_OK);
    EXPECT_EQ(e.Asm(" LD A,1\n"), "3e 01");
    // The jump optimisation makes a near jp a jr; without it, the jp stays.
    const char* jump = "back: nop\n jp back\n";
    EXPECT_EQ(e.Asm(jump), "00 18 fd");
    ASSERT_EQ(velk_option(e.e, VELK_OPTION_OPTIMIZE, 0), VELK_OK);
    EXPECT_EQ(e.Asm(jump), "00 c3 00 00");
    EXPECT_EQ(velk_option(e.e, VELK_OPTION_FILL, 256), VELK_ERROR_ARGUMENT);
    EXPECT_EQ(velk_option(e.e, 99, 0), VELK_ERROR_ARGUMENT);
    EXPECT_EQ(velk_option(nullptr, VELK_OPTION_FILL, 0), VELK_ERROR_ARGUMENT);
}

TEST(Engine, Symbols) {
    Engine e;
    int32_t value = 0;
    EXPECT_EQ(velk_symbol(e.e, "start", &value), VELK_ERROR_ARGUMENT);  // nothing assembled yet
    ASSERT_EQ(e.Asm("start: nop\nsize equ $-start\nvar = 3\nmac macro\n endm\n", 0x4000), "00");
    EXPECT_EQ(velk_symbol(e.e, "start", &value), VELK_OK);
    EXPECT_EQ(value, 0x4000);
    EXPECT_EQ(velk_symbol(e.e, "size", &value), VELK_OK);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(velk_symbol(e.e, "var", &value), VELK_OK);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(velk_symbol(e.e, "mac", &value), VELK_ERROR_ARGUMENT);  // a macro has no value
    EXPECT_EQ(velk_symbol(e.e, "none", &value), VELK_ERROR_ARGUMENT);
    EXPECT_EQ(velk_symbol(e.e, nullptr, &value), VELK_ERROR_ARGUMENT);
    // A failed assembly leaves no symbols behind.
    e.Asm(" ld a,300\n");
    EXPECT_EQ(velk_symbol(e.e, "start", &value), VELK_ERROR_ARGUMENT);
}

// A statement is taken as an embedder writes it, from column 1; a label is
// a word with a colon, or a word that is no mnemonic or directive.
TEST(Engine, StatementsWrittenFromTheFirstColumn) {
    const struct {
        const char* source;
        const char* bytes;
    } cases[] = {
        {"ld a,(ix+5)", "dd 7e 05"},
        {"nop\nldir\r\nret\t; done\n", "00 ed b0 c9"},
        {"org 0x8002\ndb 1", "ff ff 01"},
        {"loop: djnz loop", "10 fe"},
        {"loop djnz loop\nhere ld hl,here", "10 fe 21 02 80"},
        {"nop: nop", "error 21: \"source\",1 : Opcode may not be used as label."},
        {"LD A,1", "error 7: \"source\",1 : Invalid mnemonic."},  // case counts: LD is a label
    };
    for (const auto& c : cases) {
        Engine e;
        EXPECT_EQ(e.Asm(c.source, 0x8000), c.bytes) << c.source;
    }
    Engine e;
    ASSERT_EQ(e.Asm("loop djnz loop", 0x8000), "10 fe");
    int32_t value = 0;
    EXPECT_EQ(velk_symbol(e.e, "loop", &value), VELK_OK);
    EXPECT_EQ(value, 0x8000);
    ASSERT_EQ(velk_option(e.e, VELK_OPTION_IGNORE_CASE, 1), VELK_OK);
    EXPECT_EQ(e.Asm("LD A,1"), "3e 01");
}

TEST(Engine, BadArguments) {
    velk_engine* e = nullptr;
    EXPECT_EQ(velk_open(6, &e), VELK_ERROR_LEVEL);
    EXPECT_EQ(velk_open(-1, &e), VELK_ERROR_LEVEL);
    EXPECT_EQ(e, nullptr);
    EXPECT_EQ(velk_open(VELK_Z80, nullptr), VELK_ERROR_ARGUMENT);
    Engine engine;
    unsigned char* bytes = nullptr;
    size_t size = 0;
    EXPECT_EQ(velk_asm(engine.e, nullptr, 0, &bytes, &size), VELK_ERROR_ARGUMENT);
    EXPECT_EQ(velk_asm(engine.e, " nop\n", 0, nullptr, &size), VELK_ERROR_ARGUMENT);
    EXPECT_EQ(velk_asm(engine.e, " nop\n", 0, &bytes, nullptr), VELK_ERROR_ARGUMENT);
    EXPECT_EQ(velk_asm(engine.e, " nop\n", 0x10000, &bytes, &size), VELK_ERROR_ARGUMENT);
    EXPECT_EQ(velk_asm(nullptr, " nop\n", 0, &bytes, &size), VELK_ERROR_ARGUMENT);
    EXPECT_STREQ(velk_last_error(nullptr), "");
    velk_free(nullptr);
    velk_close(nullptr);
    velk_free_result(nullptr);
}

TEST(Engine, RunawaySourcesEndWithAnError) {
    Engine e;
    // A macro that invokes itself stops at the nesting limit.
    EXPECT_EQ(e.Asm("rec macro\n rec\n endm\n rec\n"),
              "error 9: \"source\",4 (rec) : Include file nesting limit reached.");
    // Expansions that fan out without nesting deeper end at a bound of the
    // pass (ten million lines): eight to the eighth expansions of a macro
    // that places nothing.
    auto name = [](int level) { return std::string(" w").append(std::to_string(level)); };
    std::string wide = "w0 macro\nn = 1\nn = 2\n endm\n";
    for (int level = 1; level <= 7; ++level) {
        wide.append(name(level).substr(1)).append(" macro\n");
        for (int i = 0; i < 8; ++i) wide.append(name(level - 1)).append("\n");
        wide.append(" endm\n");
    }
    for (int i = 0; i < 8; ++i) wide.append(name(7)).append("\n");
    EXPECT_EQ(e.Asm(wide.c_str()).substr(0, 9), "error -3:");
}

TEST(Engine, TwoThreadsAtOnce) {
    const char* sources[] = {"loop: djnz loop\n ld hl,loop\n dw loop,loop+1\n", " ld a,(ix+5)\n jr $\n db \"text\"\n"};
    std::string single[2];
    for (int i = 0; i < 2; ++i) single[i] = Engine().Asm(sources[i], 0x8000);
    std::string seen[2];
    std::thread threads[2];
    for (int i = 0; i < 2; ++i) {
        threads[i] = std::thread([&, i] {
            Engine e;
            for (int k = 0; k < 200; ++k) {
                std::string bytes = e.Asm(sources[i], 0x8000);
                if (bytes != single[i]) seen[i] = bytes;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(seen[0], "");
    EXPECT_EQ(seen[1], "");
}

// ---- The whole run ----

struct WholeRunResult {
    ~WholeRunResult() { velk_free_result(r); }
    int Go(std::vector<const char*> args, std::vector<velk_file> files, velk_read_callback read = nullptr,
           void* context = nullptr, int dos = 0) {
        return velk_run(dos, static_cast<int>(args.size()), args.data(), files.data(), files.size(), read, context,
                        &r);
    }
    std::map<std::string, std::string> Files() const {
        std::map<std::string, std::string> m;
        for (size_t i = 0; i < r->file_count; ++i)
            m[r->files[i].name] = std::string(reinterpret_cast<const char*>(r->files[i].data), r->files[i].size);
        return m;
    }
    velk_result* r = nullptr;
};

velk_file Text(const char* name, const char* text) {
    return {name, reinterpret_cast<const unsigned char*>(text), std::strlen(text)};
}

TEST(WholeRun, FilesConsoleAndExitCode) {
    WholeRunResult run;
    ASSERT_EQ(run.Go({"-x", "-q", "-l", "prog.asm"}, {Text("prog.asm", " ld a,1\n ret\n")}), VELK_OK);
    EXPECT_EQ(run.r->exit_code, 0);
    EXPECT_STREQ(run.r->console_out, "");
    const auto files = run.Files();
    ASSERT_EQ(files.count("prog.bin"), 1u);
    EXPECT_EQ(files.at("prog.bin"), std::string("\x3e\x01\xc9", 3));
    ASSERT_EQ(files.count("prog.lst"), 1u);
    EXPECT_NE(files.at("prog.lst").find("0000 : 3e01"), std::string::npos);
    EXPECT_EQ(files.count("prog.asm"), 0u);  // what was given is not what was written
    EXPECT_EQ(run.r->diagnostic_count, 0u);
}

TEST(WholeRun, DiagnosticsAsRecords) {
    WholeRunResult run;
    const char* source = " nop\nmac macro\n ld a,300\n endm\n mac\n ld a,a\n jp nowhere\n";
    ASSERT_EQ(run.Go({"-x", "prog.asm"}, {Text("prog.asm", source)}), VELK_OK);
    EXPECT_EQ(run.r->exit_code, 3);
    ASSERT_GE(run.r->diagnostic_count, 2u);
    const velk_diagnostic& inMacro = run.r->diagnostics[0];
    EXPECT_STREQ(inMacro.file, "prog.asm");
    EXPECT_EQ(inMacro.line, 5);
    EXPECT_STREQ(inMacro.macro, "mac");
    EXPECT_EQ(inMacro.number, 14);
    EXPECT_STREQ(inMacro.text, "Value not within allowed range");
    EXPECT_EQ(inMacro.pass, 1);
    EXPECT_EQ(inMacro.warning, 0);
    const velk_diagnostic& undefined = run.r->diagnostics[run.r->diagnostic_count - 1];
    EXPECT_EQ(undefined.number, 15);
    EXPECT_EQ(undefined.line, 7);
    EXPECT_STREQ(undefined.text, "Undefined label nowhere");
    // The console keeps its own two-line reports.
    EXPECT_NE(std::string(run.r->console_out).find("\"prog.asm\",5 (mac) : Value not within allowed range.\n"),
              std::string::npos);
}

TEST(WholeRun, WarningsArePass2Records) {
    WholeRunResult run;
    ASSERT_EQ(run.Go({"-x", "prog.asm"}, {Text("prog.asm", " ld a,a\n")}), VELK_OK);
    EXPECT_EQ(run.r->exit_code, 0);
    ASSERT_EQ(run.r->diagnostic_count, 1u);
    EXPECT_EQ(run.r->diagnostics[0].warning, 1);
    EXPECT_EQ(run.r->diagnostics[0].pass, 2);
    EXPECT_EQ(run.r->diagnostics[0].number, 0);
    EXPECT_STREQ(run.r->diagnostics[0].text, "Probably unintended NOP");
}

int ReadFromMap(void* context, const char* name, unsigned char** data, size_t* size) {
    auto& files = *static_cast<std::map<std::string, std::string>*>(context);
    auto it = files.find(name);
    if (it == files.end()) return 1;
    *data = static_cast<unsigned char*>(std::malloc(it->second.size() + 1));
    std::memcpy(*data, it->second.data(), it->second.size());
    *size = it->second.size();
    return 0;
}

TEST(WholeRun, FilesReadThroughTheCallback) {
    std::map<std::string, std::string> disk = {{"inc.asm", " db 7\n"}, {"data.bin", std::string("\x01\x02", 2)}};
    WholeRunResult run;
    ASSERT_EQ(run.Go({"-q", "prog.asm"}, {Text("prog.asm", " include \"inc.asm\"\n include \"data.bin\"\n")},
                     ReadFromMap, &disk),
              VELK_OK);
    EXPECT_EQ(run.r->exit_code, 0) << run.r->console_out;
    EXPECT_EQ(run.Files()["prog.bin"], std::string("\x07\x01\x02", 3));
    WholeRunResult missing;
    ASSERT_EQ(missing.Go({"-q", "prog.asm"}, {Text("prog.asm", " include \"none.asm\"\n")}, ReadFromMap, &disk),
              VELK_OK);
    EXPECT_EQ(missing.r->exit_code, 3);
    ASSERT_EQ(missing.r->diagnostic_count, 1u);
    EXPECT_EQ(missing.r->diagnostics[0].number, 11);
}

TEST(WholeRun, TheDosProgramAndBadArguments) {
    WholeRunResult dos;
    ASSERT_EQ(dos.Go({"-q", "PROG.ASM"}, {Text("PROG.ASM", " nop\n")}, nullptr, nullptr, 1), VELK_OK);
    EXPECT_EQ(dos.r->exit_code, 0);
    EXPECT_EQ(dos.Files().count("prog.bin"), 1u);  // velk-dos names its files in lower case
    WholeRunResult usage;
    ASSERT_EQ(usage.Go({}, {}), VELK_OK);
    EXPECT_EQ(usage.r->exit_code, 1);
    EXPECT_NE(std::string(usage.r->console_out).find("Usage: "), std::string::npos);
    velk_result* r = nullptr;
    const char* nullArg[] = {nullptr};
    EXPECT_EQ(velk_run(0, 1, nullArg, nullptr, 0, nullptr, nullptr, &r), VELK_ERROR_ARGUMENT);
    EXPECT_EQ(velk_run(0, 0, nullptr, nullptr, 0, nullptr, nullptr, nullptr), VELK_ERROR_ARGUMENT);
    velk_file noName = {nullptr, nullptr, 0};
    EXPECT_EQ(velk_run(0, 0, nullptr, &noName, 1, nullptr, nullptr, &r), VELK_ERROR_ARGUMENT);
    EXPECT_EQ(r, nullptr);
    EXPECT_STREQ(velk_version(), "1.42");
}

}  // namespace

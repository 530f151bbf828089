// The debugger's file against a real Z80: the golden SLD program runs on
// the z80ex emulator, and every address the processor executes must map,
// through the file's trace lines, to the source line whose listing line
// shows that address; inside an expansion, the invoking line and the macro
// body's line. Skipped when the build found no z80ex library.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "unit/sld_reader.h"

#ifdef VELK_HAVE_Z80EX
#include <z80ex/z80ex.h>
#endif

namespace velk::test {
namespace {

#ifdef VELK_HAVE_Z80EX

const std::string kDir = std::string(VELK_TEST_DIR) + "/golden/sld/";

std::string ReadSource(const std::string& name) {
    std::ifstream in(kDir + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> TextLines(const std::string& text) {
    std::vector<std::string> lines = SplitAt(text, '\n');
    for (std::string& l : lines)
        while (!l.empty() && (l.back() == '\r' || l.back() == ' ')) l.pop_back();
    return lines;
}

// A listing line that shows an address: "aaaa : bytes..." then, at column
// 23, ">" for a line of an expansion, and the source text from column 24.
struct Listed {
    bool expansion = false;
    std::string text;
    std::string invokingText;  // of an expansion: the line that invoked it
};

std::map<unsigned, Listed> ListedAddresses(const std::string& listing) {
    std::map<unsigned, Listed> listed;
    std::string invoking;
    for (const std::string& line : TextLines(listing)) {
        if (line.size() < 24) continue;
        const bool hex = line.find_first_not_of("0123456789abcdef") == 4;
        Listed l{line[23] == '>', line.substr(24), ""};
        if (hex && line.substr(4, 3) == " : " && line[7] != ' ') {
            if (l.expansion) l.invokingText = invoking;
            listed.emplace(std::stoul(line.substr(0, 4), nullptr, 16), l);
        }
        if (!l.expansion) invoking = l.text;
    }
    return listed;
}

// Words of a line; those of a body line may stand for an argument or a
// local name, which the expansion shows replaced.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words(1);
    for (char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') words.back() += c;
        else if (!words.back().empty()) words.emplace_back();
    }
    if (words.back().empty()) words.pop_back();
    return words;
}

bool SameStatement(const std::string& expanded, const std::string& body, const std::set<std::string>& replaced) {
    const std::vector<std::string> x = Words(expanded), y = Words(body);
    if (x.size() != y.size()) return false;
    for (size_t i = 0; i < x.size(); ++i)
        if (x[i] != y[i] && !replaced.count(y[i])) return false;
    return true;
}

class Machine {
public:
    Machine(const std::string& image, unsigned load, unsigned start) : memory_(65536, 0) {
        for (size_t i = 0; i < image.size() && load + i < memory_.size(); ++i) memory_[load + i] = uint8_t(image[i]);
        cpu_ = z80ex_create(Read, this, Write, this, PortRead, this, PortWrite, this, IntRead, this);
        z80ex_set_reg(cpu_, regPC, Z80EX_WORD(start));
    }
    ~Machine() { z80ex_destroy(cpu_); }
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // The address of every instruction executed up to the halt (empty
    // when the program runs away).
    std::vector<unsigned> Run(int maxSteps = 100000) {
        std::vector<unsigned> executed;
        for (int i = 0; i < maxSteps; ++i) {
            executed.push_back(z80ex_get_reg(cpu_, regPC));
            do z80ex_step(cpu_);
            while (z80ex_last_op_type(cpu_) != 0);  // a prefix: the instruction goes on
            if (z80ex_doing_halt(cpu_)) return executed;
        }
        return {};
    }

private:
    static Z80EX_BYTE Read(Z80EX_CONTEXT*, Z80EX_WORD addr, int, void* self) {
        return static_cast<Machine*>(self)->memory_[addr];
    }
    static void Write(Z80EX_CONTEXT*, Z80EX_WORD addr, Z80EX_BYTE value, void* self) {
        static_cast<Machine*>(self)->memory_[addr] = value;
    }
    static Z80EX_BYTE PortRead(Z80EX_CONTEXT*, Z80EX_WORD, void*) { return 0xFF; }
    static void PortWrite(Z80EX_CONTEXT*, Z80EX_WORD, Z80EX_BYTE, void*) {}
    static Z80EX_BYTE IntRead(Z80EX_CONTEXT*, void*) { return 0xFF; }

    std::vector<uint8_t> memory_;
    Z80EX_CONTEXT* cpu_ = nullptr;
};

TEST(SldEmulator, EveryExecutedAddressMapsToItsListedLine) {
    std::map<std::string, std::vector<std::string>> sources;
    std::map<std::string, std::string> files;
    for (const char* name : {"program.asm", "defs.inc", "macros.inc"}) {
        files[name] = ReadSource(name);
        sources[name] = TextLines(files[name]);
    }
    const RunResult r = RunInMemory({"-x2", "-l", "-m", "--sld=program.sld", "program.asm"}, files);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const SldText sld = ReadSld(r.File("program.sld"));
    ASSERT_TRUE(sld.problems.empty()) << ::testing::PrintToString(sld.problems);
    const std::map<unsigned, Listed> listed = ListedAddresses(r.File("program.lst"));

    Machine m(r.File("program.bin"), 0x8000, 0x8000);
    const std::vector<unsigned> executed = m.Run();
    ASSERT_GT(executed.size(), 30u) << "the program halts after its loops";
    auto text = [&](const std::string& file, int line) -> std::string {
        const std::vector<std::string>& lines = sources[file];
        return line >= 1 && static_cast<size_t>(line) <= lines.size() ? lines[static_cast<size_t>(line) - 1] : "";
    };
    std::set<unsigned> checked;
    for (unsigned pc : executed) {
        if (!checked.insert(pc).second) continue;
        SCOPED_TRACE(Format("address %04x", pc));
        auto trace = sld.traces.find(pc);
        ASSERT_NE(trace, sld.traces.end()) << "no trace line";
        auto shown = listed.find(pc);
        ASSERT_NE(shown, listed.end()) << "not in the listing";
        const SldLine& t = trace->second;
        const Listed& l = shown->second;
        ASSERT_EQ(l.expansion, t.defLine != 0);
        if (!l.expansion) {
            // The listing cuts long lines at its width.
            EXPECT_EQ(text(t.file, t.line).substr(0, l.text.size()), l.text);
            continue;
        }
        EXPECT_EQ(text(t.file, t.line).substr(0, l.invokingText.size()), l.invokingText);
        const std::string body = text(t.defFile.empty() ? t.file : t.defFile, t.defLine);
        EXPECT_TRUE(SameStatement(l.text, body, {"value", "again"})) << l.text << " from " << body;
    }
    EXPECT_GE(checked.size(), 15u);
}

#else

TEST(SldEmulator, SkippedWithoutZ80ex) { GTEST_SKIP() << "built without the z80ex library"; }

#endif

}  // namespace
}  // namespace velk::test

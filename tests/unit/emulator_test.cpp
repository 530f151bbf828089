// Assembles the example programs and runs them on the z80ex emulator up to
// their halt, then checks registers and memory. Skipped when the build
// found no z80ex library.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

#ifdef VELK_HAVE_Z80EX
#include <z80ex/z80ex.h>
#endif

namespace velk::test {
namespace {

#ifdef VELK_HAVE_Z80EX

std::string ReadExample(const std::string& name) {
    std::ifstream in(std::string(VELK_TEST_DIR) + "/../examples/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The binary of an example that starts at address 0, assembled at a level.
std::string AssembleExample(const std::string& name, int level) {
    const RunResult r = Assemble(ReadExample(name), {"-x" + std::to_string(level), "-z"});
    EXPECT_EQ(r.exitCode, 0) << name << "\n" << r.out;
    return r.File("t.bin");
}

class Machine {
public:
    explicit Machine(const std::string& program) : memory_(65536, 0) {
        for (size_t i = 0; i < program.size() && i < memory_.size(); ++i) memory_[i] = uint8_t(program[i]);
        cpu_ = z80ex_create(Read, this, Write, this, PortRead, this, PortWrite, this, IntRead, this);
    }
    ~Machine() { z80ex_destroy(cpu_); }
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // Steps until the processor halts; false when it runs away.
    bool RunToHalt(int maxSteps = 1000000) {
        for (int i = 0; i < maxSteps; ++i) {
            z80ex_step(cpu_);
            if (z80ex_doing_halt(cpu_)) return true;
        }
        return false;
    }
    unsigned Reg(Z80_REG_T r) const { return z80ex_get_reg(cpu_, r); }
    unsigned A() const { return Reg(regAF) >> 8; }
    unsigned B() const { return Reg(regBC) >> 8; }
    uint8_t Byte(unsigned address) const { return memory_[address & 0xFFFF]; }
    unsigned Word(unsigned address) const { return Byte(address) | Byte(address + 1) << 8; }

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

// The 8080 level translates jr and djnz into jp and dec b / jp nz; both
// translations must compute the same product.
TEST(Emulator, MultiplyAtTheZ80AndThe8080Level) {
    for (int level : {2, 0}) {
        SCOPED_TRACE(level);
        const std::string program = AssembleExample("multiply.asm", level);
        ASSERT_GT(program.size(), 30u);
        // jr nc,skip at 26 is jr nc (30) on the Z80, jp nc (d2) on the 8080;
        // djnz follows as 10 or as dec b (05)
        EXPECT_EQ(uint8_t(program[26]), level == 2 ? 0x30 : 0xD2);
        EXPECT_EQ(uint8_t(program[level == 2 ? 29 : 30]), level == 2 ? 0x10 : 0x05);
        Machine m(program);
        ASSERT_TRUE(m.RunToHalt());
        EXPECT_EQ(m.Reg(regHL), 123u * 45u);
        EXPECT_EQ(m.Word(0x102), 123u * 45u);
        EXPECT_EQ(m.Reg(regSP), 0x1000u);
    }
}

TEST(Emulator, BlockCopyWithLdir) {
    Machine m(AssembleExample("block_copy.asm", 2));
    ASSERT_TRUE(m.RunToHalt());
    const std::string message = "Hello, Z80!";
    unsigned sum = 0;
    for (size_t i = 0; i < message.size(); ++i) {
        EXPECT_EQ(m.Byte(0x200 + unsigned(i)), uint8_t(message[i])) << i;
        sum += uint8_t(message[i]);
    }
    EXPECT_EQ(m.Reg(regBC), 0u);
    EXPECT_EQ(m.Reg(regDE), 0x200u + message.size());
    EXPECT_EQ(m.A(), sum & 0xFF);
    EXPECT_EQ(m.Byte(0x100 + message.size()), sum & 0xFF);
}

TEST(Emulator, DjnzLoopAndOptimisedJumps) {
    const std::string program = AssembleExample("loop.asm", 2);
    ASSERT_GT(program.size(), 0xDEu);
    // jp nz,count at 9 became jr nz; jr back at 0xde became jp
    EXPECT_EQ(uint8_t(program[9]), 0x20);
    EXPECT_EQ(uint8_t(program[0xDE]), 0xC3);
    Machine m(program);
    ASSERT_TRUE(m.RunToHalt());
    EXPECT_EQ(m.Reg(regHL), 55u);
    EXPECT_EQ(m.Word(0x400), 55u);
    EXPECT_EQ(m.B(), 0u);
    EXPECT_EQ(m.A(), 0u);
}

TEST(Emulator, CallAndReturnChain) {
    const std::string program = AssembleExample("calls.asm", 2);
    // call double (address 8) became rst 8
    ASSERT_GT(program.size(), 0x106u);
    EXPECT_EQ(uint8_t(program[0x105]), 0xCF);
    Machine m(program);
    ASSERT_TRUE(m.RunToHalt());
    EXPECT_EQ(m.Reg(regSP), 0x8000u);
    const unsigned result = m.Reg(regHL) - 2;  // tally left hl at result+2
    EXPECT_EQ(m.Byte(result), 90);
    EXPECT_EQ(m.Byte(result + 1), 99);
    EXPECT_EQ(m.Byte(result + 2), 1);
    EXPECT_EQ(m.B(), 99u);
}

#else

TEST(Emulator, SkippedWithoutZ80ex) { GTEST_SKIP() << "built without the z80ex library"; }

#endif

}  // namespace
}  // namespace velk::test

// Assembles the example programs and runs them on the z80ex emulator up to
// their halt, then checks registers and memory. The Z180 example runs with
// the Z180's multiply and test instructions carried out here, which z80ex
// lacks. Skipped when the build found no z80ex library.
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
    // The program is loaded at `load` and started there.
    explicit Machine(const std::string& program, unsigned load = 0) : memory_(65536, 0) {
        for (size_t i = 0; i < program.size() && load + i < memory_.size(); ++i)
            memory_[load + i] = uint8_t(program[i]);
        cpu_ = z80ex_create(Read, this, Write, this, PortRead, this, PortWrite, this, IntRead, this);
        z80ex_set_reg(cpu_, regPC, Z80EX_WORD(load));
    }
    ~Machine() { z80ex_destroy(cpu_); }
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // Steps until the processor halts; false when it runs away. With z180,
    // mlt and tst are executed here in place of z80ex.
    bool RunToHalt(int maxSteps = 1000000, bool z180 = false) {
        for (int i = 0; i < maxSteps; ++i) {
            if (!z180 || !StepZ180()) z80ex_step(cpu_);
            if (z80ex_doing_halt(cpu_)) return true;
        }
        return false;
    }
    unsigned Reg(Z80_REG_T r) const { return z80ex_get_reg(cpu_, r); }
    unsigned A() const { return Reg(regAF) >> 8; }
    unsigned B() const { return Reg(regBC) >> 8; }
    uint8_t Byte(unsigned address) const { return memory_[address & 0xFFFF]; }
    unsigned Word(unsigned address) const { return Byte(address) | Byte(address + 1) << 8; }
    // The last byte written to an 8-bit port, -1 when none was.
    int PortWritten(unsigned port) const { return ports_[port & 0xFF]; }

private:
    // mlt rr (ed 4c+16p: rr = high * low) and tst r / tst (hl) / tst n
    // (ed 04+8r, ed 64 n: the flags of a AND the operand, h set, n and c
    // clear); false for any other instruction.
    bool StepZ180() {
        const unsigned pc = Reg(regPC);
        if (Byte(pc) != 0xED) return false;
        const unsigned op = Byte(pc + 1);
        static constexpr Z80_REG_T kPairs[] = {regBC, regDE, regHL, regSP};
        if ((op & 0xCF) == 0x4C) {
            const Z80_REG_T pair = kPairs[op >> 4 & 3];
            const unsigned value = Reg(pair);
            z80ex_set_reg(cpu_, pair, Z80EX_WORD((value >> 8) * (value & 0xFF)));
            z80ex_set_reg(cpu_, regPC, Z80EX_WORD(pc + 2));
            return true;
        }
        unsigned operand = 0, length = 2;
        if (op == 0x64) {
            operand = Byte(pc + 2);
            length = 3;
        } else if ((op & 0xC7) == 0x04) {
            static constexpr Z80_REG_T kRegisters[] = {regBC, regBC, regDE, regDE, regHL, regHL, regHL, regAF};
            const unsigned r = op >> 3 & 7;
            const unsigned word = Reg(kRegisters[r]);
            operand = r == 6 ? Byte(Reg(regHL)) : (r & 1) && r != 7 ? word & 0xFF : word >> 8;
        } else {
            return false;
        }
        const unsigned a = A(), result = a & operand;
        const bool even = __builtin_popcount(result) % 2 == 0;
        const unsigned flags = (result & 0x80) | (result == 0 ? 0x40 : 0) | 0x10 | (even ? 0x04 : 0);
        z80ex_set_reg(cpu_, regAF, Z80EX_WORD(a << 8 | flags));
        z80ex_set_reg(cpu_, regPC, Z80EX_WORD(pc + length));
        return true;
    }

    static Z80EX_BYTE Read(Z80EX_CONTEXT*, Z80EX_WORD addr, int, void* self) {
        return static_cast<Machine*>(self)->memory_[addr];
    }
    static void Write(Z80EX_CONTEXT*, Z80EX_WORD addr, Z80EX_BYTE value, void* self) {
        static_cast<Machine*>(self)->memory_[addr] = value;
    }
    static Z80EX_BYTE PortRead(Z80EX_CONTEXT*, Z80EX_WORD, void*) { return 0xFF; }
    static void PortWrite(Z80EX_CONTEXT*, Z80EX_WORD port, Z80EX_BYTE value, void* self) {
        static_cast<Machine*>(self)->ports_[port & 0xFF] = value;
    }
    static Z80EX_BYTE IntRead(Z80EX_CONTEXT*, void*) { return 0xFF; }

    std::vector<uint8_t> memory_;
    std::vector<int> ports_ = std::vector<int>(256, -1);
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

// A ZX Spectrum program at 0x8000: a checkerboard in the bitmap (the
// interleaved pixel row is bit 0 of the address's high byte), eight paper
// colours striped over the character rows with the opposite ink, a blue border.
TEST(Emulator, SpectrumScreenFill) {
    Machine m(AssembleExample("zx_fill.asm", 2), 0x8000);
    ASSERT_TRUE(m.RunToHalt());
    for (unsigned address = 0x4000; address < 0x5800; ++address)
        ASSERT_EQ(m.Byte(address), (address >> 8 & 1) ? 0x55 : 0xAA) << std::hex << address;
    for (unsigned row = 0; row < 24; ++row)
        for (unsigned column = 0; column < 32; ++column)
            ASSERT_EQ(m.Byte(0x5800 + row * 32 + column), (row % 8) << 3 | (7 - row % 8)) << row << "," << column;
    EXPECT_EQ(m.Byte(0x5B00), 0);
    EXPECT_EQ(m.PortWritten(0xFE), 1);
}

// The Z180 example: a dot product through mlt, with tst passing over zero
// entries; its bytes at the Z180 level, and the other levels refuse it.
TEST(Emulator, Z180DotProductWithMltAndTst) {
    const std::string program = AssembleExample("z180_mlt.asm", 4);
    ASSERT_EQ(program.size(), 0x4Au);
    EXPECT_EQ(Hex(program.substr(0x0F, 2)), "ed 34");     // tst (hl)
    EXPECT_EQ(Hex(program.substr(0x16, 2)), "ed 3c");     // tst a
    EXPECT_EQ(Hex(program.substr(0x1C, 2)), "ed 5c");     // mlt de
    EXPECT_EQ(Hex(program.substr(0x2C, 3)), "ed 64 80");  // tst 0x80
    Machine m(program);
    ASSERT_TRUE(m.RunToHalt(1000000, true));
    // 200*150 + 255*255 + 3*7 + 90*33 + 1*2 + 64*250, in 16 bits
    const unsigned sum = (30000 + 65025 + 21 + 2970 + 2 + 16000) & 0xFFFF;
    EXPECT_EQ(m.Word(0x47), sum);
    EXPECT_EQ(m.Byte(0x49), 1);
    for (int level : {2, 3}) {
        const RunResult r = Assemble(ReadExample("z180_mlt.asm"), {"-x" + std::to_string(level)});
        EXPECT_NE(r.exitCode, 0) << level;
    }
}

#else

TEST(Emulator, SkippedWithoutZ80ex) { GTEST_SKIP() << "built without the z80ex library"; }

#endif

}  // namespace
}  // namespace velk::test

// libFuzzer entry: one input is one run of the assembler over the in-memory
// file system. The first kHeaderSize bytes choose the program and the command
// line; the rest is the main source f.asm up to its first NUL byte, and what
// follows that NUL is the source include file inc.asm. A binary (d.bin), an
// S-record (d.s19) and an Intel-hex file (d.hex) are made from the input too,
// so `include "inc.asm"`, `include "d.bin"`, `include "d.s19"` and
// `include "d.hex"` reach all four readers (upper-case names as well under
// velk-dos, which picks the reader from the lower-case name); a data file
// exists when the input holds its extension.
//
// Header bytes (missing ones read as 0):
//   0  bits 0-2 level: none, -x0 .. -x5, -x; bits 3-4 output: binary, -s,
//      -s2, -onul; bit 5 velk-dos; bit 6 -v; bit 7 -q
//   1  -i -n -z -p -m -c -l -t (bit 0 .. bit 7)
//   2  bit 0 -u; bit 1 -g; bit 2 +q; bit 3 -D and -DSIZE=010;
//      bits 4-5 page length: default, -h0, -h7, -h90;
//      bits 6-7 width: default, -w60, -w, -w200
//   3  bits 0-1 source named f.asm, f (extension search), F.ASM, sub/f.asm;
//      bit 2 include files only under lib/, found through -Inone;lib;
//      bit 3 INCLUDE=lib in the environment; bits 4-6: 0-2 nothing more,
//      3 the first line of the source is taken off it and gives more
//      arguments (blank separated, 16 at most), 4 the listing
//      cannot be created, 5 the output file fills up, 6 the listing and the
//      debug file fill up, 7 listing to standard output (-l-);
//      bit 7 f.asm and inc.asm read as pipes (no known size)
//   4  record damage: bits 0-2 kind (0-1 none, 2 lines to skip, 3 an overlong
//      line, 4 checksum, 5 count, 6 a bad character, 7 truncation);
//      bits 3-7 the record damaged. Kind 1 (records undamaged) also asks for
//      the debugger's and the machines' files, named after the source
//      (f.sld, f.sna, f.tap, f.rom, f.cmd): bit 3 --sld; bits 4-6 0 no
//      machine file, 1 --sna, 2 --sna with --sna-sp=0 (1 with bit 7),
//      3 --tap, 4 --tap with a 10-character name (11 with bit 7),
//      5 --msx-rom, 6 --trs80-cmd, 7 all four; bit 7 with 0 the SLD file
//      cannot be created, with 1 --sna-sp=0x4002, with 3 the name MY PROG,
//      with 5 the cartridge fills up, with 6 an empty tape name as well,
//      with 7 --sna-sp=#C000
//   5  records: bits 0-3 count - 1; bit 4 640 records (with 32 bytes or
//      more each, past the 16 KiB include allowance); bits 5-6 data bytes
//      per record: 32 (as our writers), 1..56 from the data, 56, 16;
//      bit 7 CR LF line ends
//   6  record addresses: bits 0-1 rising, rising with gaps, falling, rising
//      across 0xFFFF; bits 2-7 the first address / 1024
//   7  d.bin: bits 0-3 start (sixteenths of the source text), bits 4-6
//      length (eighths), bit 7 repeated to 20,000 bytes
// Fault 6 (byte 3) makes these files fill up as well.
// The command line is the header's options, the input's own arguments, then
// --limit-expansion-lines=100000 --limit-placed-bytes=1048576 (so that the
// input cannot lift them) and the source name.
//
// Build and run (clang and libFuzzer; the corpus and dictionary are kept in
// tests/fuzz, new inputs go to the scratch directory named first):
//   cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Release
//         -DVELK_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++
//   cmake --build build/fuzz --target velk_fuzz velk_fuzz_cover
//   mkdir -p /tmp/velk-fuzz-new
//   build/fuzz/tests/velk_fuzz -dict=tests/fuzz/velk.dict -max_len=4096
//         -timeout=1 -rss_limit_mb=2048 -entropic_scale_per_exec_time=1
//         -jobs=8 -workers=8 /tmp/velk-fuzz-new tests/fuzz/corpus
// With sanitizers: -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELK_SANITIZE=ON in
// build/fuzz-asan. tests/fuzz/campaign.sh runs whole campaigns, reports
// their figures and picks the corpus to keep (velk_fuzz_cover). Without
// libFuzzer, velk_fuzz_replay runs inputs through this entry; the CTest
// fuzz_corpus replays tests/fuzz/corpus in every build.
//
// VELK_FUZZ_SHOW=1 in the environment prints each run (command line, exit
// code, standard output, files). A run that ends with an exit code no input
// can cause (1: our options were refused), or with files that contradict
// its exit code, aborts: the fuzzer reports it like a crash. So does a run
// that reached pass 2 and is not the very same with --fast-paths=none, a
// small plain input whose analysis (what the language server shows)
// differs with --fast-paths=none, and a debugger's or machine's file that
// breaks its format or disagrees with another one of the run
// (output_checks.h), or whose options change the rest of the run. The
// comparison with --fast-paths=none takes in these files with the others.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/assembler.h"
#include "core/text_case.h"
#include "fuzz/output_checks.h"
#include "support/analysis_text.h"

namespace {

// Bounds what macro expansions and included files deliver per pass, so that
// sources that expand without end finish quickly. Both bounds are given
// after the input's own arguments (header byte 3), so that they hold.
constexpr bool kLimitExpansion = true;
constexpr const char* kLimitOption = "--limit-expansion-lines=100000";
// The bytes one pass may place, 16 images instead of the default 256: a
// fan-out of record includes up to the default takes about a second in the
// instrumented build, which the fuzzer reports as a hang.
constexpr const char* kPlacedBytesOption = "--limit-placed-bytes=1048576";

constexpr size_t kHeaderSize = 8;

// The largest input (after the header) whose analysis is compared, and the
// bound on the lines its expansions deliver (a runaway one ends there, the
// same way with every setting).
constexpr size_t kMaxAnalysedSize = 1024;
constexpr const char* kAnalysisLimitOption = "--limit-expansion-lines=5000";

struct Header {
    uint8_t b[kHeaderSize] = {};
    bool Bit(int byte, int bit) const { return (b[byte] >> bit) & 1; }
    int Field(int byte, int shift, int bits) const { return (b[byte] >> shift) & ((1 << bits) - 1); }
};

// Endless bytes from a piece of the input (or a fixed pattern when empty).
class ByteSource {
public:
    ByteSource(std::string_view data, size_t start) : data_(data), pos_(data.empty() ? 0 : start % data.size()) {}
    uint8_t Next() {
        if (data_.empty()) return static_cast<uint8_t>(0xA5 ^ (pos_++ * 37));
        uint8_t c = static_cast<uint8_t>(data_[pos_]);
        pos_ = (pos_ + 1) % data_.size();
        return c;
    }

private:
    std::string_view data_;
    size_t pos_;
};

void Hex2(std::string& s, unsigned v) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    s += kDigits[(v >> 4) & 0xF];
    s += kDigits[v & 0xF];
}

void Hex4(std::string& s, unsigned v) {
    Hex2(s, v >> 8);
    Hex2(s, v);
}

unsigned AddressSum(unsigned address) { return ((address >> 8) & 0xFF) + (address & 0xFF); }

enum Damage { kExtraLines = 2, kLongLine, kChecksum, kCount, kBadChar, kTruncate };

// One data record with correct count and checksum, as our writers make it.
std::string DataRecord(bool srec, unsigned address, const std::vector<uint8_t>& data) {
    std::string line;
    const unsigned count = static_cast<unsigned>(data.size());
    unsigned sum;
    if (srec) {
        line = "S1";
        Hex2(line, count + 3);
        sum = count + 3;
    } else {
        line = ":";
        Hex2(line, count);
        sum = count;
    }
    Hex4(line, address);
    sum += AddressSum(address);
    if (!srec) line += "00";
    for (uint8_t byte : data) {
        Hex2(line, byte);
        sum += byte;
    }
    Hex2(line, srec ? ~sum & 0xFF : (0x100 - (sum & 0xFF)) & 0xFF);
    return line;
}

// Spoils one record line in the way the header asks.
void Spoil(std::vector<std::string>& lines, size_t victim, int kind, bool srec, ByteSource& bytes) {
    std::string& line = lines[victim];
    const uint8_t r = bytes.Next();
    switch (kind) {
    case kExtraLines:
        // Lines the reader skips (now and then a great many, which place no
        // bytes), and one it refuses (an unknown first character).
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(victim),
                     {";comment", "", srec ? "S5030001FB" : ":020000040000FA", (r & 1) ? "X" : "S9"});
        if ((r & 6) == 0) lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(victim), 1500, ";");
        break;
    case kLongLine:
        line.append(130 + r % 40, "0123456789ABCDEF"[r & 0xF]);
        break;
    case kChecksum: {
        std::string tail;
        Hex2(tail, static_cast<unsigned>(std::stoul(line.substr(line.size() - 2), nullptr, 16) + 1 + r % 255));
        line.replace(line.size() - 2, 2, tail);
        break;
    }
    case kCount: {
        // Out of range, or in range but not what the line holds.
        static constexpr unsigned kCounts[] = {0, 1, 3, 57, 60, 255};
        const size_t at = srec ? 2 : 1;
        const unsigned held = static_cast<unsigned>(std::stoul(line.substr(at, 2), nullptr, 16));
        const unsigned count = (r & 8) ? kCounts[r % 6] : held + 1;
        std::string field;
        Hex2(field, count);
        line.replace(at, 2, field);
        break;
    }
    case kBadChar: {
        static constexpr char kBad[] = " gGxZ:;\t-";
        size_t at = 1 + r % (line.size() - 1);
        line[at] = kBad[(r >> 4) % (sizeof kBad - 1)];
        break;
    }
    case kTruncate:
        line.resize(r % line.size());
        // The file may end in the middle of the record.
        if (r & 0x80) lines.resize(victim + 1);
        break;
    default:
        break;
    }
}

// An S-record or Intel-hex file of data records made from input bytes, with
// the header, count, start and end records our writers add.
std::string MakeRecords(bool srec, const Header& h, std::string_view text, size_t start) {
    ByteSource bytes(text, start);
    const int damage = h.Field(4, 0, 3);
    const bool many = h.Bit(5, 4);
    const size_t count = many ? 640 : static_cast<size_t>(h.Field(5, 0, 4)) + 1;
    const size_t victim = static_cast<size_t>(h.Field(4, 3, 5)) % count;
    const int sizeMode = h.Field(5, 5, 2);
    const int addressMode = h.Field(6, 0, 2);
    const unsigned first = addressMode == 3 ? 0xFFE0u : static_cast<unsigned>(h.Field(6, 2, 6)) << 10;

    std::vector<std::string> lines;
    if (srec) lines.push_back("S00600004844521B");
    unsigned address = first;
    std::vector<uint8_t> data;
    for (size_t i = 0; i < count; ++i) {
        size_t n = sizeMode == 0 ? 32 : sizeMode == 1 ? 1 + bytes.Next() % 56 : sizeMode == 2 ? 56 : 16;
        data.clear();
        for (size_t k = 0; k < n; ++k) data.push_back(bytes.Next());
        lines.push_back(DataRecord(srec, address & 0xFFFF, data));
        switch (addressMode) {
        case 1: address += static_cast<unsigned>(n) + bytes.Next(); break;
        case 2: address -= static_cast<unsigned>(n) * 2; break;
        default: address += static_cast<unsigned>(n); break;
        }
        address &= 0xFFFF;
    }
    std::string end;
    if (srec) {
        end = "S503";
        Hex4(end, static_cast<unsigned>(count));
        Hex2(end, ~(3 + AddressSum(static_cast<unsigned>(count))) & 0xFF);
        lines.push_back(end);
        end = "S903";
        Hex4(end, first);
        Hex2(end, ~(3 + AddressSum(first)) & 0xFF);
    } else {
        end = ":00";
        Hex4(end, first);
        end += "01";
        Hex2(end, (0x100 - ((1 + AddressSum(first)) & 0xFF)) & 0xFF);
    }
    lines.push_back(end);
    if (damage >= kExtraLines) Spoil(lines, victim + (srec ? 1 : 0), damage, srec, bytes);

    const char* eol = h.Bit(5, 7) ? "\r\n" : "\n";
    std::string file;
    for (const std::string& line : lines) file += line + eol;
    return file;
}

std::string MakeBinary(const Header& h, std::string_view text) {
    const size_t size = text.size();
    const size_t start = static_cast<size_t>(h.Field(7, 0, 4)) * size / 16;
    const size_t length = (static_cast<size_t>(h.Field(7, 4, 3)) + 1) * size / 8;
    std::string bin(text.substr(start, length));
    if (h.Bit(7, 7)) {
        if (bin.empty()) bin = "\x76";
        while (bin.size() < 20000) bin += bin;
    }
    return bin;
}

[[noreturn]] void Fail(const char* what, int code, const velk::StringConsole& console) {
    std::fprintf(stderr, "velk_fuzz: %s (exit code %d)\n--- standard output:\n%s\n", what, code, console.out.c_str());
    std::abort();
}

// For looking at one input (VELK_FUZZ_SHOW=1 velk_fuzz_replay input): the
// command line, the exit code, standard output and every file at the end.
void Show(bool dos, const std::vector<const char*>& args, int code, const velk::StringConsole& console,
          const velk::MemoryFileSystem& fs) {
    std::fprintf(stderr, "%s", dos ? "velk-dos" : "velk");
    for (const char* arg : args) std::fprintf(stderr, " %s", arg);
    std::fprintf(stderr, "\nexit code %d\n--- standard output:\n%s--- standard error:\n%s\n", code,
                 console.out.c_str(), console.err.c_str());
    for (const auto& [name, contents] : fs.files) {
        std::fprintf(stderr, "--- %s (%zu bytes)\n", name.c_str(), contents.size());
        const bool listing = name.size() > 4 && name.compare(name.size() - 4, 4, ".lst") == 0;
        if (listing) std::fprintf(stderr, "%s\n", contents.c_str());
    }
}

// Takes the first line off `text` and splits it at blanks (16 words at most).
std::vector<std::string> TakeArguments(std::string_view& text) {
    const size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
    std::vector<std::string> words;
    while (words.size() < 16) {
        const size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string_view::npos) break;
        line.remove_prefix(start);
        const size_t end = std::min(line.find_first_of(" \t\r"), line.size());
        words.emplace_back(line.substr(0, end));
        line.remove_prefix(end);
    }
    return words;
}

// The debugger's and the machines' files header byte 4 asks for: their
// names (empty when not asked for), their options, and the faults set on
// them.
struct MoreOutputs {
    std::string sld, sna, tap, rom, cmd;
    std::vector<std::string> options;
    bool sldUnwritable = false, romFull = false;
    bool Any() const { return !options.empty(); }
};

MoreOutputs ChooseOutputs(const Header& h, const std::string& stem) {
    MoreOutputs m;
    if (h.Field(4, 0, 3) != 1) return m;
    const int machine = h.Field(4, 4, 3);
    const bool variant = h.Bit(4, 7);
    if (h.Bit(4, 3)) {
        m.sld = stem + ".sld";
        m.options.push_back("--sld=" + m.sld);
        m.sldUnwritable = machine == 0 && variant;
    }
    if (machine == 1 || machine == 2 || machine == 7) m.sna = stem + ".sna";
    if (machine == 3 || machine == 4 || machine == 6 || machine == 7) m.tap = stem + ".tap";
    if (machine == 5 || machine == 7) m.rom = stem + ".rom";
    if (machine == 6 || machine == 7) m.cmd = stem + ".cmd";
    if (!m.sna.empty()) m.options.push_back("--sna=" + m.sna);
    if (machine == 1 && variant) m.options.push_back("--sna-sp=0x4002");
    if (machine == 2) m.options.push_back(variant ? "--sna-sp=1" : "--sna-sp=0");
    if (machine == 7 && variant) m.options.push_back("--sna-sp=#C000");
    if (!m.tap.empty()) {
        std::string name;
        if (machine == 3 && variant) name = ",name=MY PROG";
        if (machine == 4) name = variant ? ",name=ABCDEFGHIJK" : ",name=ABCDEFGHIJ";
        if (machine == 6 && variant) name = ",name=";
        m.options.push_back("--tap=" + m.tap + name);
    }
    if (!m.rom.empty()) m.options.push_back("--msx-rom=" + m.rom);
    m.romFull = machine == 5 && variant;
    if (!m.cmd.empty()) m.options.push_back("--trs80-cmd=" + m.cmd);
    return m;
}

// What is wrong with the files of a run without errors: each one's form,
// then whether they agree on the start address and the bytes (the snapshot
// holds the start address pushed below its stack pointer, outside the code).
std::string CheckOutputs(const MoreOutputs& m, const velk::MemoryFileSystem& fs) {
    using namespace velk::fuzz;
    for (const std::string* name : {&m.sld, &m.sna, &m.tap, &m.rom, &m.cmd}) {
        if (!name->empty() && !fs.files.count(*name)) return "no " + *name;
    }
    std::string problem;
    if (!m.sld.empty() && !(problem = CheckSld(fs.files.at(m.sld))).empty()) return problem;
    std::vector<unsigned> starts;
    std::string memory;  // the snapshot's 4000h-FFFFh, the start's cells as fill
    unsigned sp = 0;
    if (!m.sna.empty()) {
        const std::string& sna = fs.files.at(m.sna);
        unsigned start = 0;
        if (!(problem = CheckSna(sna, start)).empty()) return problem;
        starts.push_back(start);
        memory = sna.substr(kSnaHeader);
        sp = WordAt(sna, 23);
    }
    auto differs = [&](unsigned address, char byte, bool pushed) {
        if (memory.empty() || address < kRam) return false;
        if (pushed && (address == sp || address == sp + 1)) return false;
        return memory[address - kRam] != byte;
    };
    TapeCode code;
    if (!m.tap.empty()) {
        if (!(problem = CheckTap(fs.files.at(m.tap), code)).empty()) return problem;
        starts.push_back(code.start);
        for (size_t i = 0; i < code.bytes.size(); ++i)
            if (differs(code.first + static_cast<unsigned>(i), code.bytes[i], true)) return "tap: bytes unlike the sna";
    }
    std::vector<CommandRecord> records;
    if (!m.cmd.empty()) {
        unsigned start = 0;
        if (!(problem = CheckCmd(fs.files.at(m.cmd), records, start)).empty()) return problem;
        starts.push_back(start);
        const unsigned end = records.back().address + static_cast<unsigned>(records.back().bytes.size());
        if (!m.tap.empty() && (records.front().address != code.first || end != code.first + code.bytes.size()))
            return "cmd: a range unlike the tap's";
        for (const CommandRecord& r : records) {
            for (size_t i = 0; i < r.bytes.size(); ++i) {
                const unsigned address = r.address + static_cast<unsigned>(i);
                if (differs(address, r.bytes[i], false)) return "cmd: bytes unlike the sna";
                if (!m.tap.empty() && code.bytes[address - code.first] != r.bytes[i]) return "cmd: bytes unlike the tap";
            }
        }
    }
    for (unsigned start : starts) {
        if (start != starts.front()) return "two start addresses";
    }
    if (!m.rom.empty()) {
        const std::string& rom = fs.files.at(m.rom);
        if (!(problem = CheckRom(rom)).empty()) return problem;
        // The cartridge starts at its first used cell, the "AB".
        for (const CommandRecord& r : records) {
            for (size_t i = 0; i < r.bytes.size(); ++i) {
                const size_t at = r.address + i - records.front().address;
                if (at >= rom.size() || rom[at] != r.bytes[i]) return "rom: bytes unlike the cmd";
            }
        }
    }
    return {};
}

// `text` without the lines -v shows for the files of `m`.
std::string WithoutAnnouncements(std::string text, const MoreOutputs& m) {
    const std::pair<const std::string*, const char*> files[] = {
        {&m.sld, "SLD"}, {&m.sna, "snapshot"}, {&m.tap, "tape"}, {&m.rom, "cartridge"}, {&m.cmd, "TRS-80 command"}};
    for (const auto& [name, kind] : files) {
        if (name->empty()) continue;
        const std::string line = std::string("Writing ") + kind + " file \"" + *name + "\".\n";
        for (size_t at; (at = text.find(line)) != std::string::npos;) text.erase(at, line.size());
    }
    return text;
}

// A run that wrote the files of `m` is the run without their options, but
// for those files and the lines that announce them.
bool SameRunWithout(const MoreOutputs& m, const velk::StringConsole& console, const velk::MemoryFileSystem& fs,
                    const velk::StringConsole& other, const velk::MemoryFileSystem& plain) {
    if (WithoutAnnouncements(console.out, m) != other.out || console.err != other.err) return false;
    std::map<std::string, std::string> files;
    for (const auto& [name, contents] : fs.files) {
        if (name != m.sld && name != m.sna && name != m.tap && name != m.rom && name != m.cmd)
            files[name] = WithoutAnnouncements(contents, m);
    }
    return files == plain.files;
}

// The options the header asks for, then the input's own arguments, then the
// bounds and the source name.
std::vector<const char*> Arguments(const Header& h, const MoreOutputs& outputs, const std::vector<std::string>& more,
                                   const char* source) {
    std::vector<const char*> args;
    static constexpr const char* kLevels[] = {nullptr, "-x0", "-x1", "-x2", "-x3", "-x4", "-x5", "-x"};
    static constexpr const char* kFormats[] = {nullptr, "-s", "-s2", "-onul"};
    static constexpr const char* kFlags[] = {"-i", "-n", "-z", "-p", "-m", "-c", "-l", "-t"};
    static constexpr const char* kPages[] = {nullptr, "-h0", "-h7", "-h90"};
    static constexpr const char* kWidths[] = {nullptr, "-w60", "-w", "-w200"};
    auto add = [&](const char* arg) {
        if (arg) args.push_back(arg);
    };
    add(kLevels[h.Field(0, 0, 3)]);
    add(kFormats[h.Field(0, 3, 2)]);
    if (h.Bit(0, 6)) add("-v");
    if (h.Bit(0, 7)) add("-q");
    for (int bit = 0; bit < 8; ++bit) {
        if (h.Bit(1, bit)) add(kFlags[bit]);
    }
    if (h.Bit(2, 0)) add("-u");
    if (h.Bit(2, 1)) add("-g");
    if (h.Bit(2, 2)) add("+q");
    if (h.Bit(2, 3)) {
        add("-D");
        add("-DSIZE=010");
    }
    add(kPages[h.Field(2, 4, 2)]);
    add(kWidths[h.Field(2, 6, 2)]);
    if (h.Bit(3, 2)) add("-Inone;lib");
    if (h.Field(3, 4, 3) == 7) add("-l-");
    for (const std::string& arg : outputs.options) add(arg.c_str());
    for (const std::string& arg : more) add(arg.c_str());
    if (kLimitExpansion) add(kLimitOption);
    add(kPlacedBytesOption);
    add(source);
    return args;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Header h;
    const size_t headerBytes = size < kHeaderSize ? size : kHeaderSize;
    for (size_t i = 0; i < headerBytes; ++i) h.b[i] = data[i];
    const std::string_view text(reinterpret_cast<const char*>(data) + headerBytes, size - headerBytes);
    const size_t split = text.find('\0');
    std::string_view mainText = text.substr(0, split);
    const std::string_view incText = split == std::string_view::npos ? std::string_view() : text.substr(split + 1);

    const bool dos = h.Bit(0, 5);
    const int format = h.Field(0, 3, 2);
    const int nameMode = h.Field(3, 0, 2);
    const bool inLib = h.Bit(3, 2);
    const int fault = h.Field(3, 4, 3);
    const bool streams = h.Bit(3, 7);
    const bool moreArguments = fault == 3;
    const std::vector<std::string> more = moreArguments ? TakeArguments(mainText) : std::vector<std::string>();

    velk::MemoryFileSystem fs;
    static constexpr const char* kSourceNames[] = {"f.asm", "f.asm", "F.ASM", "sub/f.asm"};
    static constexpr const char* kSourceArgs[] = {"f.asm", "f", "F.ASM", "sub/f.asm"};
    const std::string source = kSourceNames[nameMode];
    fs.files[source] = std::string(mainText);
    if (nameMode == 3) fs.directories["sub"] = true;
    if (streams) fs.streams[source] = true;

    const std::string dir = inLib ? "lib/" : "";
    if (inLib) fs.directories["lib"] = true;
    const size_t dataStart = static_cast<size_t>(h.Field(7, 0, 4)) * text.size() / 16;
    // A data file is made only when the input names its extension (in any
    // case), which saves the time of making records no include can reach.
    const std::string lower = velk::AsciiLower(std::string(text));
    auto put = [&](const std::string& name, std::string contents) {
        if (dos) fs.files[dir + velk::AsciiUpper(name)] = contents;
        fs.files[dir + name] = std::move(contents);
    };
    put("inc.asm", std::string(incText));
    if (lower.find("bin") != std::string::npos) put("d.bin", MakeBinary(h, text));
    if (lower.find("s19") != std::string::npos) put("d.s19", MakeRecords(true, h, text, dataStart));
    if (lower.find("hex") != std::string::npos) put("d.hex", MakeRecords(false, h, text, dataStart));
    if (streams) fs.streams[dir + "inc.asm"] = true;
    if (h.Bit(3, 3)) fs.env["INCLUDE"] = "lib";

    // The names the run writes, for the faults and the checks below.
    // A source read as a pipe gets its files in the current directory.
    std::string stem = source.substr(streams ? source.rfind('/') + 1 : 0);
    stem.resize(stem.size() - 4);
    if (dos) stem = velk::AsciiLower(stem);
    static constexpr const char* kOutputExtensions[] = {".bin", ".s19", ".hex", ""};
    const std::string outputName = stem + kOutputExtensions[format];
    const std::string listName = stem + ".lst";
    // The debug file is named after the output file (nul.dbg with -onul).
    const std::string debugName = (format == 3 ? std::string("nul") : stem) + ".dbg";
    if (fault == 4) fs.unwritable[listName] = true;
    if (fault == 5) fs.full[outputName] = true;
    if (fault == 6) fs.full[listName] = fs.full[debugName] = true;
    const MoreOutputs outputs = ChooseOutputs(h, stem);
    for (const std::string* name : {&outputs.sld, &outputs.sna, &outputs.tap, &outputs.rom, &outputs.cmd}) {
        if (fault == 6 && !name->empty()) fs.full[*name] = true;
    }
    if (outputs.sldUnwritable) fs.unwritable[outputs.sld] = true;
    if (outputs.romFull) fs.full[outputs.rom] = true;

    const std::vector<const char*> args = Arguments(h, outputs, more, kSourceArgs[nameMode]);
    const velk::MemoryFileSystem pristine = fs;
    velk::StringConsole console;
    const int code = velk::run(dos ? velk::kVelkDosProfile : velk::kVelkProfile, args, console, fs);
    if (std::getenv("VELK_FUZZ_SHOW")) Show(dos, args, code, console, fs);

    // Arguments from the input may ask for help, name other files or refuse
    // to write over the source: then only the exit code is checked.
    const bool valid = code == 0 || code == 2 || code == 3 || code == 4 || code == 127;
    if (!valid && !(moreArguments && code == 1)) Fail("unexpected exit code", code, console);
    if (moreArguments) return 0;
    // The fast paths skip work the plain assembler does: a run that reached
    // pass 2 must be the very same run with all of them off.
    if (code == 0 || console.out.find("in pass 2.") != std::string::npos) {
        velk::MemoryFileSystem again = pristine;
        std::vector<const char*> plain{"--fast-paths=none"};
        plain.insert(plain.end(), args.begin(), args.end());
        velk::StringConsole other;
        const int otherCode = velk::run(dos ? velk::kVelkDosProfile : velk::kVelkProfile, plain, other, again);
        if (otherCode != code || other.out != console.out || other.err != console.err || again.files != fs.files)
            Fail("the fast paths changed the run", code, console);
    }
    // So must the analysis an editor is shown, of a plain run (velk, the
    // source f.asm, includes beside it, read as files, nothing failing to
    // be written) of a small input that names no path (an absolute one
    // would be read from the disk). The analysis turns some paths off by
    // itself; it is twice the work of the run, on a small part of the inputs,
    // with a tighter bound on expansions.
    const bool plainRun = !dos && nameMode == 0 && !inLib && !streams && fault < 3;
    if (plainRun && text.size() <= kMaxAnalysedSize && text.find_first_of("/\\") == std::string_view::npos) {
        std::vector<std::string> options(args.begin(), args.end() - 1);
        options.push_back(kAnalysisLimitOption);
        const std::string fast = velk::test::AnalyseInMemory(options, source, pristine.files);
        options.insert(options.begin(), "--fast-paths=none");
        const std::string slow = velk::test::AnalyseInMemory(options, source, pristine.files);
        if (fast != slow) {
            std::fprintf(stderr, "--- analysis with the fast paths:\n%s--- analysis without:\n%s", fast.c_str(),
                         slow.c_str());
            Fail("the fast paths changed the analysis", code, console);
        }
    }
    const bool writable = (fault < 4 || fault == 7) && !outputs.sldUnwritable && !outputs.romFull;
    // A file that cannot hold the program is refused with exit code 2.
    const bool refused = outputs.Any() && console.out.find("Can't write ") != std::string::npos;
    if (code == 2 && writable && !refused) Fail("a file failed with no fault set", code, console);
    if (code != 0 && writable && format != 3 && fs.files.count(outputName))
        Fail("an output file after a failed run", code, console);
    if (code != 0 && writable) {
        for (const std::string* name : {&outputs.sld, &outputs.sna, &outputs.tap, &outputs.rom, &outputs.cmd}) {
            if (!name->empty() && fs.files.count(*name)) Fail("a machine or SLD file after a failed run", code, console);
        }
    }
    if (code == 0 && writable) {
        if (fault != 7 && !fs.files.count(listName)) Fail("no listing after a run without errors", code, console);
        if ((format == 1 || format == 2) && !fs.files.count(outputName)) Fail("no output file", code, console);
        if (h.Bit(2, 1) && !fs.files.count(debugName)) Fail("no debug file", code, console);
        const std::string problem = CheckOutputs(outputs, fs);
        if (!problem.empty()) {
            std::fprintf(stderr, "velk_fuzz: %s\n", problem.c_str());
            Fail("a debugger's or machine's file is wrong", code, console);
        }
        // The SLD collector watches the run and the machine files are made
        // after it: without their options the run is the same.
        if (outputs.Any()) {
            std::vector<const char*> without;
            for (const char* arg : args) {
                if (std::find(outputs.options.begin(), outputs.options.end(), arg) == outputs.options.end())
                    without.push_back(arg);
            }
            velk::MemoryFileSystem plain = pristine;
            velk::StringConsole other;
            const int otherCode = velk::run(dos ? velk::kVelkDosProfile : velk::kVelkProfile, without, other, plain);
            if (otherCode != code || !SameRunWithout(outputs, console, fs, other, plain))
                Fail("the debugger's or machines' files changed the run", code, console);
        }
    }
    return 0;
}

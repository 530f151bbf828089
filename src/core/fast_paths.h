// The fast paths: ways of reaching a statement's result that skip work the
// plain assembler does (scanning, parsing, assembling a line again in pass
// 2). Each gives the very same run as the plain path; each can be turned
// off on its own (--fast-paths=LIST), and the golden cases and the fuzzer
// compare every setting with the plain path. Each path tests its bit once,
// where it is entered.
#pragma once

#include <cstdint>
#include <string_view>

namespace velk {

enum class FastPath : uint8_t {
    Colon,      // the statement loop takes the colon after a label where it reads the label
    Quick,      // equates read common expressions without the parser
    Memo,       // operand parses follow the paths of earlier statements of the same shape
    Registers,  // pass 1 takes register-only instructions from earlier ones of the same text
    Replay,     // pass 2 takes what pass 1 found for lines whose outcome cannot change
    Lines,      // comment lines and known lines are passed straight from the file's contents
    Map,        // large source files are mapped instead of read
    Count
};

inline constexpr std::string_view kFastPathNames[] = {"colon", "quick", "memo", "registers", "replay", "lines", "map"};
static_assert(std::size(kFastPathNames) == static_cast<size_t>(FastPath::Count));

class FastPaths {
public:
    static constexpr uint32_t kAll = (1u << static_cast<unsigned>(FastPath::Count)) - 1;

    bool On(FastPath p) const { return (bits_ >> static_cast<unsigned>(p)) & 1u; }
    void Set(FastPath p, bool on) {
        const uint32_t bit = 1u << static_cast<unsigned>(p);
        bits_ = on ? bits_ | bit : bits_ & ~bit;
    }
    uint32_t Bits() const { return bits_; }

    // A list of items separated by commas, applied in order: "all", "none",
    // a path's name (turns it on) or "-" and a name (turns it off). The set
    // starts empty, or full when the first item turns a path off
    // ("-memo" is "all,-memo"). False for an empty list or an unknown item.
    bool Parse(std::string_view list) {
        if (list.empty()) return false;
        uint32_t bits = list.front() == '-' ? kAll : 0;
        while (!list.empty()) {
            const size_t comma = list.find(',');
            std::string_view item = list.substr(0, comma);
            list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
            if (comma != std::string_view::npos && list.empty()) return false;
            const bool off = !item.empty() && item.front() == '-';
            if (off) item.remove_prefix(1);
            if (item == "all" && !off) {
                bits = kAll;
            } else if (item == "none" && !off) {
                bits = 0;
            } else {
                const int p = Find(item);
                if (p < 0) return false;
                bits = off ? bits & ~(1u << p) : bits | (1u << p);
            }
        }
        bits_ = bits;
        return true;
    }

    static int Find(std::string_view name) {
        for (size_t i = 0; i < std::size(kFastPathNames); ++i)
            if (kFastPathNames[i] == name) return static_cast<int>(i);
        return -1;
    }

private:
    uint32_t bits_ = kAll;
};

}  // namespace velk

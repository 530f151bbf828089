// Table-driven encoder tests: each case assembles one statement (with
// optional lines before and after it) at one processor level and pins the
// bytes, the cycle count the listing shows, and the error reported.
#pragma once

#include <gtest/gtest.h>

#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "i80/messages.h"
#include "support/test_support.h"

namespace velk::test {

inline constexpr int kNoCycles = 0;      // the listing shows five blanks
inline constexpr int kUnknownCycles = 99;  // the listing shows " [  ]"

struct EncoderCase {
    int level;           // -x level
    const char* line;    // the statement under test
    const char* bytes;   // "dd 7e 03"; empty when nothing is emitted
    int cycles;          // as listed: 0 none, 99 no fixed count
    int error = 0;       // error number reported for the statement, 0 none
    const char* before = "";   // lines assembled before it
    const char* after = "";    // lines assembled after it
    const char* options = "";  // extra options, blank separated
};

inline std::ostream& operator<<(std::ostream& os, const EncoderCase& c) {
    os << "-x" << c.level << " " << c.options << " '" << c.line << "'";
    if (*c.before != 0) os << " after lines \"" << c.before << "\"";
    if (*c.after != 0) os << " before lines \"" << c.after << "\"";
    return os;
}

struct ListedLine {
    bool found = false;
    std::string bytes;
    int cycles = 0;
};

// Finds the last listing line of `text` (listed with -c) and reads its byte
// field and cycle field. The last one is the pass-2 line when pass 2 ran.
inline ListedLine FindListed(const std::string& listing, const std::string& text) {
    ListedLine result;
    std::istringstream in(listing);
    std::string l;
    constexpr size_t kTextColumn = 7 + 16 + 5 + 1;
    while (std::getline(in, l)) {
        if (l.size() < kTextColumn || l.compare(kTextColumn, std::string::npos, text) != 0) continue;
        if (l[4] != ' ' || (l[5] != ':' && l[5] != '=' && l[5] != ' ')) continue;
        std::string field = l.substr(7, 16), bytes;
        for (size_t i = 0; i + 1 < field.size() && field[i] != ' '; i += 2) {
            if (!bytes.empty()) bytes += ' ';
            bytes += field.substr(i, 2);
        }
        const std::string cyc = l.substr(23, 5);
        result.found = true;
        result.bytes = bytes;
        result.cycles = cyc == "     " ? 0 : cyc == " [  ]" ? 99 : std::stoi(cyc.substr(2, 2));
    }
    return result;
}

inline std::vector<std::string> SplitOptions(const char* options) {
    std::vector<std::string> out;
    std::istringstream in(options);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Error reports end with ": <message>." on their location line.
inline bool Reports(const std::string& out, int error) {
    return out.find(std::string(" : ") + i80::ErrorMssg[error] + ".") != std::string::npos;
}

inline void CheckEncoderCase(const EncoderCase& c) {
    const std::string line = std::string("    ") + c.line;
    std::string source = c.before;
    source += line + "\n" + c.after;
    std::vector<std::string> options{"-x" + std::to_string(c.level), "-z", "-c", "-p", "-l", "-q"};
    for (auto& o : SplitOptions(c.options)) options.push_back(o);
    const RunResult r = Assemble(source, options);
    const ListedLine listed = FindListed(r.File("t.lst"), line);
    ASSERT_TRUE(listed.found) << r.File("t.lst");
    EXPECT_EQ(listed.bytes, c.bytes);
    EXPECT_EQ(listed.cycles, c.cycles);
    if (c.error == 0) {
        EXPECT_EQ(r.exitCode, 0) << r.out;
        // A lone statement is the whole binary.
        if (*c.before == 0 && *c.after == 0 && *c.bytes != 0) {
            EXPECT_EQ(Hex(r.File("t.bin")), c.bytes);
        }
    } else {
        EXPECT_EQ(r.exitCode, 3) << r.out;
        EXPECT_TRUE(Reports(r.out, c.error)) << "expected error " << c.error << "\n" << r.out;
    }
}

// Checks every case of a table; a failure names its case.
inline void CheckEncoderTable(std::span<const EncoderCase> cases) {
    for (const EncoderCase& c : cases) {
        SCOPED_TRACE(c);
        CheckEncoderCase(c);
    }
}

}  // namespace velk::test

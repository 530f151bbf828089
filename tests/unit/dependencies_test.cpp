// --deps: the make rules of a run, from the files it read and writes.
#include <gtest/gtest.h>

#include "core/dependencies.h"
#include "support/test_support.h"

namespace velk::test {
namespace {

// Checks the make rules that --deps writes, first the quoting of single names by MakeQuoted, then
// the rules files of whole runs in memory. The run tests look at the exit code and at the text of
// the rules file or its absence. Two of them share kProject as input.
TEST(Dependencies, NamesAreQuotedAsMakeReadsThem) {
    const struct {
        const char* name;
        const char* quoted;
    } cases[] = {
        {"plain.asm", "plain.asm"},
        {"two words.inc", "two\\ words.inc"},
        {"tab\there", "tab\\\there"},
        {"cost$.bin", "cost$$.bin"},
        {"no#1.hex", "no\\#1.hex"},
        {"dir\\ x", "dir\\\\\\ x"},  // a backslash before a blank stays a backslash
        {"a\\b", "a\\b"},
    };
    for (const auto& c : cases) EXPECT_EQ(MakeQuoted(c.name), c.quoted) << c.name;
}

// inc/defs.inc is found through -Iinc/, is included twice and itself includes tab.hex. In the
// order first read, tab.hex therefore comes before logo.bin and inc/defs.inc is named once.
const std::map<std::string, std::string> kProject = {
    {"main.asm", " org 0\n include \"defs.inc\"\n include \"logo.bin\"\n include \"defs.inc\"\n ld a,k\n"},
    {"inc/defs.inc", "k = 5\n include \"tab.hex\"\n"},
    {"tab.hex", ":0200000001FEFF\n:00000001FF\n"},
    {"logo.bin", "\x01\x02"},
};

TEST(Dependencies, TargetsDependOnEveryFileReadInTheOrderFirstRead) {
    const RunResult r = RunInMemory({"-Iinc/", "-g", "--deps=main.d", "main.asm"}, kProject);
    EXPECT_EQ(r.exitCode, 0) << r.out;
    // The empty rule for each file read keeps make from stopping when one of them has been deleted
    // since.
    EXPECT_EQ(r.File("main.d"),
              "main.bin main.lst main.dbg: main.asm inc/defs.inc tab.hex logo.bin\n"
              "\nmain.asm:\n\ninc/defs.inc:\n\ntab.hex:\n\nlogo.bin:\n");
}

TEST(Dependencies, WrittenAfterErrorsAndWithoutTheOutputsThatAreNotWritten) {
    std::map<std::string, std::string> files = kProject;
    // 300 does not fit in a byte, so the run ends with 3, yet the rules are written.
    files["main.asm"] += " ld a,300\n";
    const RunResult r = RunInMemory({"-Iinc/", "-onul", "--deps=main.d", "main.asm"}, files);
    EXPECT_EQ(r.exitCode, 3) << r.out;
    EXPECT_EQ(r.File("main.d"),
              "main.lst: main.asm inc/defs.inc tab.hex logo.bin\n"
              "\nmain.asm:\n\ninc/defs.inc:\n\ntab.hex:\n\nlogo.bin:\n");
}

TEST(Dependencies, LongRulesAreContinued) {
    std::map<std::string, std::string> files{{"m.asm", ""}};
    // The twelve names alone take 242 characters, so the rule cannot fit on one line of 80.
    for (int i = 0; i < 12; ++i) {
        const std::string name = "include_number_" + std::to_string(i) + ".inc";
        files["m.asm"] += " include \"" + name + "\"\n";
        files[name] = " nop\n";
    }
    const RunResult r = RunInMemory({"--deps=m.d", "m.asm"}, files);
    const std::string rules = r.File("m.d");
    // A blank line ends the first rule; its continued lines are parted by single newlines.
    const std::string head = rules.substr(0, rules.find("\n\n"));
    size_t start = 0;
    for (size_t end = head.find('\n'); start < head.size(); end = head.find('\n', start)) {
        // The last line has no newline left in head, so it ends with the text and needs no
        // backslash.
        if (end == std::string::npos) end = head.size();
        EXPECT_LE(end - start, 80u) << head;
        if (end < head.size()) {
            EXPECT_EQ(head[end - 1], '\\') << head;
        }
        start = end + 1;
    }
    // The last name must survive the wrapping.
    EXPECT_NE(head.find("include_number_11.inc"), std::string::npos);
}

TEST(Dependencies, BadUsesAreRefused) {
    // No name, and the source itself as the rules file.
    const RunResult empty = RunInMemory({"--deps=", "m.asm"}, {{"m.asm", " nop\n"}});
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_NE(empty.out.find("Unknown option --deps=."), std::string::npos) << empty.out;
    const RunResult self = RunInMemory({"--deps=m.asm", "m.asm"}, {{"m.asm", " nop\n"}});
    EXPECT_EQ(self.exitCode, 2) << self.out;
    EXPECT_EQ(self.files.count("m.asm"), 0u);  // unchanged
    // A source that is missing writes no rules.
    const RunResult missing = RunInMemory({"--deps=m.d", "none.asm"}, {});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_EQ(missing.files.count("m.d"), 0u);
}

}  // namespace
}  // namespace velk::test

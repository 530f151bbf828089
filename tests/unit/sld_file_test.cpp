// --sld: the debugger's file of a whole program (kept in tests/golden/sld),
// the rules of its form, the keyword comments, and the names it refuses.
// A run with it must be the run without it, for the programs and for an
// editor's analysis.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/sld_file.h"
#include "support/analysis_text.h"
#include "support/test_support.h"
#include "unit/sld_reader.h"

namespace velk::test {
namespace {

const std::string kGoldenDir = std::string(VELK_TEST_DIR) + "/golden/sld/";

std::string ReadTestFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The sources of the golden program.
std::map<std::string, std::string> GoldenSources() {
    std::map<std::string, std::string> files;
    for (const char* name : {"program.asm", "defs.inc", "macros.inc"}) files[name] = ReadTestFile(kGoldenDir + name);
    return files;
}

const std::vector<std::string> kGoldenArgs = {"-x2", "-l", "-m", "--sld=program.sld", "program.asm"};

TEST(SldFile, GoldenProgram) {
    const RunResult r = RunInMemory(kGoldenArgs, GoldenSources());
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const std::string sld = r.File("program.sld");
    const SldText read = ReadSld(sld);
    EXPECT_TRUE(read.problems.empty()) << ::testing::PrintToString(read.problems);
    EXPECT_EQ(read.keywords, (std::vector<std::string>{"WPMEM", "LOGPOINT", "ASSERTION"}));
    const std::string want = ReadTestFile(kGoldenDir + "program.sld");
    if (const char* update = std::getenv("VELK_GOLDEN_UPDATE"); update && std::string(update) == "1" && want != sld)
        std::ofstream(kGoldenDir + "program.sld", std::ios::binary) << sld;
    else
        EXPECT_EQ(sld, want) << TextDiff(want, sld);
}

// Each use of the macro traces its lines to the invoking line and to the
// body's lines in the include, past the "local" line the body leaves out.
TEST(SldFile, ExpansionsNameTheInvokingLineAndTheBodyLine) {
    const SldText read = ReadSld(RunInMemory(kGoldenArgs, GoldenSources()).File("program.sld"));
    std::vector<std::string> seen;
    for (const auto& [address, t] : read.traces)
        if (!t.defFile.empty())
            seen.push_back(t.file + ":" + std::to_string(t.line) + " " + t.defFile + ":" + std::to_string(t.defLine));
    std::vector<std::string> want;
    for (int use : {8, 9, 11})
        for (int body : {4, 5, 6, 7}) want.push_back("program.asm:" + std::to_string(use) + " macros.inc:" + std::to_string(body));
    EXPECT_EQ(seen, want);
}

// The macro reader leaves out every line whose first name is "local", also
// after a comment's ";" or "*", digits or "_"; the body's other lines keep
// their own line numbers.
TEST(SldFile, BodyLinesPastTheLinesTheMacroReaderLeavesOut) {
    const struct {
        const char* between;  // the line between " nop" (line 3) and " ld a,1" (line 5)
        std::vector<int> bodyLines;
    } cases[] = {
        {" local x\n", {3, 5}},
        {"; local notes\n", {3, 5}},
        {"* local\n", {3, 5}},
        {"1local y\n", {3, 5}},
        {" db \"local\"\n", {3, 4, 5}},
        {" db 1 ; local\n", {3, 4, 5}},
    };
    for (const auto& c : cases) {
        const std::string source = " org 0x8000\nmm macro\n nop\n" + std::string(c.between) + " ld a,1\n endm\n mm\n";
        const RunResult r = Assemble(source, {"-x2", "--sld=t.sld"});
        ASSERT_EQ(r.exitCode, 0) << c.between << r.out;
        std::vector<int> seen;
        for (const auto& [address, t] : ReadSld(r.File("t.sld")).traces) seen.push_back(t.defLine);
        EXPECT_EQ(seen, c.bodyLines) << c.between;
    }
}

TEST(SldFile, TheRunIsTheSameWithAndWithoutIt) {
    std::vector<std::string> without = kGoldenArgs;
    without.erase(without.begin() + 3);
    RunResult with = RunInMemory(kGoldenArgs, GoldenSources());
    ASSERT_EQ(with.files.erase("program.sld"), 1u);
    EXPECT_EQ(RunDifference(RunInMemory(without, GoldenSources()), with), "");
    // An analysis watches the run too: it is told everything, as before.
    const std::vector<std::string> options(kGoldenArgs.begin(), kGoldenArgs.end() - 1);
    const std::vector<std::string> plain(without.begin(), without.end() - 1);
    EXPECT_EQ(AnalyseInMemory(options, "program.asm", GoldenSources()),
              AnalyseInMemory(plain, "program.asm", GoldenSources()));
}

// The reader the tests use catches each broken rule.
TEST(SldFile, TheReaderRefusesBrokenTexts) {
    const std::string head =
        "|SLD.data.version|1\n||K|KEYWORDS|WPMEM,LOGPOINT,ASSERTION\n"
        "||Z|pages.size:65536,pages.count:32,slots.count:1,slots.adr:0\n";
    EXPECT_TRUE(ReadSld(head + "a.asm|3||0|0|16|T|\n||a comment\n").problems.empty());
    const struct {
        std::string text;
        const char* problem;
    } cases[] = {
        {head + "a.asm|3||0|0|16|T|", "the text does not end with LF"},
        {head + "a.asm|3||0|0|16|T|\r\n", "the text holds a CR"},
        {"|SLD.data.version|0\n" + head.substr(20), "line 1: not |SLD.data.version|1"},
        {head.substr(0, 60), "no Z line"},
        {head + "a.asm|3||0|0|16|T\n", "line 4: 7 fields"},
        {head + "a.asm|3|b.inc|0|0|16|T|\n", "line 4: a definition file without a line"},
        {head + "a.asm|3||0|-1|16|T|\n", "line 4: a trace outside page 0"},
        {head + "a.asm|3||0|0|16|L|,x,,+equ\n", "line 4: page 0 with trait +equ"},
        {head + "a.asm|3||0|0|16|K|; nothing\n", "line 4: a keyword line without a keyword"},
        {head + "a.asm|0||0|0|16|T|\n", "line 4: source line 0"},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> problems = ReadSld(c.text).problems;
        EXPECT_NE(std::find(problems.begin(), problems.end(), c.problem), problems.end())
            << c.problem << " in " << ::testing::PrintToString(problems);
    }
}

TEST(SldFile, CommentsFoundOutsideStrings) {
    const struct {
        const char* line;
        const char* comment;
    } cases[] = {
        {" ld a,5 ; WPMEM\n", "; WPMEM"},
        {"* LOGPOINT whole line\r\n", "* LOGPOINT whole line"},
        {" db \";\", ';' ; ASSERTION a\n", "; ASSERTION a"},
        {" ex af,af' ; after the prime\n", "; after the prime"},
        {" db 'x;y'\n", ""},
        {" ld a,b\n", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(LineComment(c.line), c.comment) << c.line;
}

// Keyword lines: only comments holding a keyword, in code that is
// assembled, at the address of their statement; in an expansion at the
// invoking line and the body's line.
TEST(SldFile, KeywordLines) {
    const std::string source =
        " org 0x100\n"
        "; WPMEM 0x200,2\n"
        " if 0\n"
        " nop ; LOGPOINT never\n"
        " endif\n"
        "mk macro\n"
        " nop ; ASSERTION A == 0\n"
        " endm\n"
        " nop ; plain\n"
        " mk\n";
    const RunResult r = Assemble(source, {"--sld=t.sld"});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    std::vector<std::string> keywordLines;
    for (const SldLine& l : ReadSld(r.File("t.sld")).lines)
        if (l.type == 'K')
            keywordLines.push_back(l.file + "|" + std::to_string(l.line) + "|" + std::to_string(l.defLine) + "|" +
                                   std::to_string(l.value) + "|" + l.data);
    EXPECT_EQ(keywordLines, (std::vector<std::string>{"t.asm|2|0|256|; WPMEM 0x200,2",
                                                      "t.asm|10|7|257|; ASSERTION A == 0"}));
}

TEST(SldFile, RefusesWhatItsFieldsCannotHold) {
    const struct {
        std::map<std::string, std::string> files;
        const char* message;
    } cases[] = {
        {{{"t.asm", " include \"a|b.inc\"\n"}, {"a|b.inc", " nop\n"}},
         "Can't write t.sld: file name a|b.inc holds \"|\".\n"},
        {{{"t.asm", " nop\n nop ; WPMEM a|b\n"}}, "Can't write t.sld: the comment on line 2 of t.asm holds \"|\".\n"},
    };
    for (const auto& c : cases) {
        std::map<std::string, std::string> files = c.files;
        files["t.sld"] = "old";
        const RunResult r = RunInMemory({"--sld=t.sld", "t.asm"}, files);
        EXPECT_EQ(r.exitCode, 2) << c.message;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
        EXPECT_EQ(r.files.count("t.sld"), 0u) << "the old file stays";
        EXPECT_EQ(r.files.count("t.bin"), 0u) << "no output is written";
    }
    // A "|" in a comment without a keyword is not written, so not refused.
    EXPECT_EQ(Assemble(" nop ; a|b\n", {"--sld=t.sld"}).exitCode, 0);
}

TEST(SldFile, NoFileAfterErrorsAndNamedAmongTheTargets) {
    const RunResult bad = Assemble(" ld a,300\n", {"--sld=t.sld"});
    EXPECT_EQ(bad.exitCode, 3);
    EXPECT_EQ(bad.files.count("t.sld"), 0u);
    const RunResult good = Assemble(" nop\n", {"--sld=t.sld", "--deps=t.d"});
    EXPECT_EQ(good.File("t.d").substr(0, good.File("t.d").find(':')), "t.bin t.lst t.sld");
}

}  // namespace
}  // namespace velk::test

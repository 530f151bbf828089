// The analysis of a run: what each statement produced, where names are
// defined and used across includes and expansions, the reports, and the
// vocabulary of each processor level.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "api/analysis.h"

namespace velk::api {
// How gtest shows a site (found next to Site, in its namespace).
void PrintTo(const Site& s, std::ostream* os) { *os << s.file << ":" << s.line << ":" << s.column << "+" << s.length; }

namespace {

// Sources held in memory under a folder that does not exist on disk.
Sources InMemory(std::map<std::string, std::string> files) {
    Sources s;
    s.base = "/nonexistent-velk-test";
    for (auto& [name, text] : files) s.documents[s.PathOf(name)] = std::move(text);
    return s;
}

const StatementInfo& OnlyStatement(const Analysis& a, const std::string& file, int line) {
    std::vector<const StatementInfo*> found = a.StatementsAt(file, line);
    EXPECT_EQ(found.size(), 1u) << file << ":" << line;
    static const StatementInfo none;
    return found.empty() ? none : *found.front();
}

TEST(Analysis, StatementsCarryAddressBytesAndCycles) {
    const Sources s = InMemory({{"main.asm",
                                 "\torg 256\n"
                                 "start:\tld a,(ix+5)\n"
                                 "\tldir\n"
                                 "\tbss\n"
                                 "buf:\tds 4\n"
                                 "\tcode\n"
                                 "big\tequ 74565\n"
                                 "\tdb 1,2,3,4,5,6,7,8,9,10\n"}});
    const Analysis a = Analyse({"-x"}, "main.asm", s);
    ASSERT_EQ(a.exitCode, 0) << a.console;
    const StatementInfo& ld = OnlyStatement(a, "main.asm", 2);
    EXPECT_EQ(ld.address, 0x100);
    EXPECT_EQ(ld.bytes, (std::vector<uint8_t>{0xDD, 0x7E, 0x05}));
    EXPECT_EQ(ld.cycles, 19);
    EXPECT_EQ(OnlyStatement(a, "main.asm", 3).cycles, 99);
    const StatementInfo& buf = OnlyStatement(a, "main.asm", 5);
    EXPECT_EQ(buf.segment, 2);
    EXPECT_EQ(buf.byteCount, 4);
    EXPECT_TRUE(buf.bytes.empty());
    const StatementInfo& big = OnlyStatement(a, "main.asm", 7);
    EXPECT_TRUE(big.valueForm);
    EXPECT_EQ(big.value, 74565);
    const StatementInfo& db = OnlyStatement(a, "main.asm", 8);
    EXPECT_EQ(db.byteCount, 10);
    EXPECT_EQ(db.bytes.size(), 10u);
    EXPECT_EQ(db.cycles, 0);
}

// The quick equate reader gives up on a parenthesis and leaves the line to
// the parser, which reads its names again: each use is still told once.
TEST(Analysis, AnEquateTheParserReadsAgainReportsEachUseOnce) {
    const Sources s = InMemory({{"main.asm", "foo\tequ 1\nbar\tequ foo+(1)\nbaz\tequ foo+1\n"}});
    const Analysis a = Analyse({}, "main.asm", s);
    ASSERT_EQ(a.exitCode, 0) << a.console;
    EXPECT_EQ(a.References("foo"), (std::vector<Site>{{"main.asm", 2, 8, 3}, {"main.asm", 3, 8, 3}}));
}

TEST(Analysis, NamesAreFoundAcrossIncludesAndExpansions) {
    const Sources s = InMemory({{"main.asm",
                                 "\tinclude \"lib/inc.asm\"\n"
                                 "start:\tcall helper\n"
                                 "\tjp start\n"
                                 "twice\tmacro\n"
                                 "\tcall helper\n"
                                 "\tendm\n"
                                 "\ttwice\n"
                                 "\tld hl,helper+2\n"},
                                {"lib/inc.asm", "helper:\tret\n"}});
    const Analysis a = Analyse({}, "main.asm", s);
    ASSERT_EQ(a.exitCode, 0) << a.console;
    EXPECT_EQ(a.files, (std::vector<std::string>{"main.asm", "lib/inc.asm"}));
    EXPECT_EQ(OnlyStatement(a, "main.asm", 1).include, "lib/inc.asm");

    const NameInfo* helper = a.Find("helper");
    ASSERT_TRUE(helper);
    EXPECT_EQ(helper->kind, NameKind::Label);
    EXPECT_EQ(helper->definitions, (std::vector<Site>{{"lib/inc.asm", 1, 0, 6}}));
    // The use inside the macro's expansion has no place of its own in a
    // file; the use written in the macro's body has, after those the run read.
    EXPECT_EQ(a.References("helper"),
              (std::vector<Site>{{"main.asm", 2, 12, 6}, {"main.asm", 8, 7, 6}, {"main.asm", 5, 6, 6}}));
    EXPECT_EQ(a.References("twice"), (std::vector<Site>{{"main.asm", 7, 1, 5}}));
    EXPECT_EQ(a.Find("twice")->definitions, (std::vector<Site>{{"main.asm", 4, 0, 5}}));
    EXPECT_EQ(a.NameAt("main.asm", 8, 9), "helper");
    EXPECT_EQ(a.NameAt("lib/inc.asm", 1, 3), "helper");
    EXPECT_EQ(a.NameAt("main.asm", 8, 2), std::nullopt);

    // The expansion's lines belong to the invoking line.
    std::vector<const StatementInfo*> invocation = a.StatementsAt("main.asm", 7);
    ASSERT_GE(invocation.size(), 1u);
    auto call = std::find_if(invocation.begin(), invocation.end(), [](const StatementInfo* st) { return st->expansion && st->byteCount > 0; });
    ASSERT_NE(call, invocation.end());
    EXPECT_EQ((*call)->text, "\tcall helper");
}

TEST(Analysis, KindsOfNames) {
    const Sources s = InMemory({{"main.asm",
                                 "one\tequ 1\n"
                                 "var\tset 2\n"
                                 "var\tset 3\n"
                                 "\tstruct point\n"
                                 "\tdw x\n"
                                 "\tlabel tail\n"
                                 "\tend struct\n"
                                 "mac\tmacro\n"
                                 "\tendm\n"
                                 "here:\tnop\n"}});
    const Analysis a = Analyse({"-x", "-DFLAG"}, "main.asm", s);
    ASSERT_EQ(a.exitCode, 0) << a.console;
    struct Expect {
        const char* name;
        NameKind kind;
        int32_t value;
        int line;
    };
    for (const Expect& e : {Expect{"one", NameKind::Equate, 1, 1}, Expect{"var", NameKind::Variable, 3, 2},
                            Expect{"point", NameKind::Structure, 2, 4}, Expect{"x", NameKind::Member, 0, 5},
                            Expect{"tail", NameKind::Member, 2, 6}, Expect{"mac", NameKind::Macro, 0, 8},
                            Expect{"here", NameKind::Label, 0, 10}, Expect{"FLAG", NameKind::Predefined, 1, 0},
                            Expect{"__Z80__", NameKind::Predefined, 1, 0}}) {
        const NameInfo* n = a.Find(e.name);
        ASSERT_TRUE(n) << e.name;
        EXPECT_EQ(n->kind, e.kind) << e.name;
        if (e.kind != NameKind::Macro) {
            EXPECT_EQ(n->value, e.value) << e.name;
        }
        if (e.line == 0) {
            EXPECT_TRUE(n->definitions.empty()) << e.name;
        } else {
            ASSERT_FALSE(n->definitions.empty()) << e.name;
            EXPECT_EQ(n->definitions.front().line, e.line) << e.name;
            EXPECT_EQ(n->definitions.front().length, static_cast<int>(std::string(e.name).size())) << e.name;
        }
    }
    EXPECT_EQ(a.Find("var")->definitions.size(), 2u);
}

TEST(Analysis, ReportsKeepTheirFilesAndMacros) {
    const Sources s = InMemory({{"main.asm",
                                 "\tinclude \"inc.asm\"\n"
                                 "bad\tmacro\n"
                                 "\tld a,\n"
                                 "\tendm\n"
                                 "\tbad\n"},
                                {"inc.asm", "\tnop\n\tfoo\n"}});
    const Analysis a = Analyse({}, "main.asm", s);
    EXPECT_EQ(a.exitCode, 3);
    ASSERT_EQ(a.diagnostics.size(), 2u);
    EXPECT_EQ(a.diagnostics[0].file, "inc.asm");
    EXPECT_EQ(a.diagnostics[0].line, 2);
    EXPECT_EQ(a.diagnostics[0].number, 7);
    EXPECT_EQ(a.diagnostics[1].file, "main.asm");
    EXPECT_EQ(a.diagnostics[1].line, 5);
    EXPECT_EQ(a.diagnostics[1].macro, "bad");
    // Pass 1 ended the run: its statements are what there is.
    EXPECT_EQ(OnlyStatement(a, "inc.asm", 1).bytes, std::vector<uint8_t>{0});
}

TEST(Analysis, OpenDocumentsComeBeforeTheDisk) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "velk-analysis-test";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "main.asm") << "\tinclude \"inc.asm\"\n";
    std::ofstream(dir / "inc.asm") << "\tnop\n";
    Sources s;
    s.base = dir.string();
    Analysis a = Analyse({}, "main.asm", s);
    EXPECT_EQ(a.exitCode, 0) << a.console;
    EXPECT_EQ(OnlyStatement(a, "inc.asm", 1).bytes, std::vector<uint8_t>{0});
    s.documents[(dir / "inc.asm").string()] = "\tnop\n\tfoo\n";
    a = Analyse({}, "main.asm", s);
    EXPECT_EQ(a.exitCode, 3);
    ASSERT_EQ(a.diagnostics.size(), 1u);
    EXPECT_EQ(a.diagnostics[0].file, "inc.asm");
    // Nothing was written beside the sources.
    EXPECT_FALSE(std::filesystem::exists(dir / "main.bin"));
    std::filesystem::remove_all(dir);
}

TEST(Analysis, RunawaySourcesEndQuickly) {
    const Sources s = InMemory({{"main.asm",
                                 "loop\tmacro\n"
                                 "\tnop\n"
                                 "\tloop\n"
                                 "\tendm\n"
                                 "\tloop\n"},
                                {"self.asm", "\tinclude \"self.asm\"\n"}});
    const auto start = std::chrono::steady_clock::now();
    Analysis a = Analyse({}, "main.asm", s);
    EXPECT_NE(a.exitCode, 0);
    EXPECT_FALSE(a.diagnostics.empty());
    a = Analyse({}, "self.asm", s);
    EXPECT_EQ(a.exitCode, 3);
    // Each macro invokes the one before it four times: 4^12 lines, far more
    // than an editor's run allows.
    std::string doubling = "m0\tmacro\n; nothing\n\tendm\n";
    for (int i = 1; i <= 12; ++i) {
        const std::string name = "m" + std::to_string(i), inner = "\t" + ("m" + std::to_string(i - 1)) + "\n";
        doubling += name + "\tmacro\n" + inner + inner + inner + inner + "\tendm\n";
    }
    a = Analyse({}, "main.asm", InMemory({{"main.asm", doubling + "\tm12\n"}}));
    EXPECT_EQ(a.exitCode, 3);
    ASSERT_FALSE(a.diagnostics.empty());
    EXPECT_NE(a.diagnostics.back().text.find("Expansion limit reached"), std::string::npos) << a.diagnostics.back().text;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(Analysis, ArgumentErrorsComeBackAsConsoleText) {
    const Analysis a = Analyse({"-y"}, "main.asm", InMemory({{"main.asm", "\tnop\n"}}));
    EXPECT_EQ(a.exitCode, 1);
    EXPECT_NE(a.console.find("Unknown option"), std::string::npos) << a.console;
}

TEST(Vocabulary, FollowsTheProcessorLevel) {
    struct Expect {
        int level;
        std::vector<const char*> has, lacks;
    };
    for (const Expect& e : {Expect{0, {"ld", "jp", "halt", "neg"}, {"rim", "djnz", "jr", "exx", "bit", "im", "mlt"}},
                            Expect{1, {"rim", "sim", "ld"}, {"djnz", "exx", "mlt"}},
                            Expect{2, {"djnz", "jr", "exx", "bit", "im", "ldir"}, {"rim", "mlt", "tst"}},
                            Expect{4, {"mlt", "tst", "djnz", "in0"}, {"rim"}}}) {
        const Vocabulary v = VocabularyFor(e.level);
        auto has = [&](const char* word) {
            return std::find(v.mnemonics.begin(), v.mnemonics.end(), word) != v.mnemonics.end();
        };
        for (const char* word : e.has) EXPECT_TRUE(has(word)) << e.level << " " << word;
        for (const char* word : e.lacks) EXPECT_FALSE(has(word)) << e.level << " " << word;
        EXPECT_NE(std::find(v.directives.begin(), v.directives.end(), std::string("include")), v.directives.end());
    }
    auto registers = [](int level) { return VocabularyFor(level).registers; };
    auto contains = [](const std::vector<std::string>& list, const char* word) {
        return std::find(list.begin(), list.end(), word) != list.end();
    };
    EXPECT_FALSE(contains(registers(0), "ix"));
    EXPECT_TRUE(contains(registers(2), "ix"));
    EXPECT_FALSE(contains(registers(2), "ixh"));
    EXPECT_TRUE(contains(registers(3), "ixh"));
    EXPECT_FALSE(contains(registers(4), "ixh"));
}

TEST(Paths, AreNormalisedAgainstTheBase) {
    Sources s;
    s.base = "/w/root";
    EXPECT_EQ(s.PathOf("a/./b/../c.asm"), "/w/root/a/c.asm");
    EXPECT_EQ(s.PathOf("/abs/x.asm"), "/abs/x.asm");
    EXPECT_EQ(s.PathOf("../up.asm"), "/w/up.asm");
    EXPECT_EQ(NormalisePath("/../x"), "/x");
    EXPECT_EQ(NormalisePath("../x"), "../x");
}

}  // namespace
}  // namespace velk::api

namespace velk::api {
namespace {

// What the analysis knows of macros: their lines, parameters and local
// names, the names written in their bodies, and the names their
// expansions make; an undefined label's first use; which pass-1 bytes
// are placeholders.
TEST(Analysis, MacrosTheirBodiesAndTheNamesTheyMake) {
    const Sources s = InMemory({{"main.asm",
                                 "delay\tmacro n,k\n"        // 1
                                 "\tlocal wait\n"            // 2
                                 "wait:\tld b,n+limit ; limit\n"  // 3
                                 "\tdjnz wait\n"             // 4
                                 "\tdb \"limit\",k\n"        // 5
                                 "\tendm\n"                  // 6
                                 "limit\tequ 2\n"            // 7
                                 "\tdelay 1,2\n"             // 8
                                 "\tdelay 3,4\n"},           // 9
                                {"x.inc", "\tjp later\n"}});
    const Analysis a = Analyse({"-x"}, "main.asm", s);
    ASSERT_EQ(a.exitCode, 0) << a.console;
    ASSERT_EQ(a.macros.size(), 1u);
    EXPECT_EQ(a.macros[0].line, 1);
    EXPECT_EQ(a.macros[0].endLine, 6);
    EXPECT_EQ(a.macros[0].parameters, (std::vector<std::string>{"n", "k"}));
    EXPECT_EQ(a.macros[0].locals, (std::vector<std::string>{"wait"}));
    EXPECT_EQ(a.MacroAt("main.asm", 4), &a.macros[0]);
    EXPECT_EQ(a.MacroAt("main.asm", 7), nullptr);
    // The body's use outside its comment and string; its parameters and
    // local name are no uses of names.
    EXPECT_EQ(a.References("limit"), (std::vector<Site>{{"main.asm", 3, 13, 5}}));
    ASSERT_TRUE(a.Find("wait0001") && a.Find("wait0002"));
    EXPECT_TRUE(a.Find("wait0001")->generated);
    EXPECT_FALSE(a.Find("limit")->generated);

    // Pass 1 fails: a forward reference's bytes are placeholders, and the
    // undefined label's report knows where the name was first used.
    const Sources t = InMemory({{"main.asm", "\tjp later\n\tinclude \"x.inc\"\n\tjp gone\nlater:\tnop\n"},
                                {"x.inc", "\tnop\n\tjp gone\n"}});
    const Analysis b = Analyse({}, "main.asm", t);
    EXPECT_TRUE(OnlyStatement(b, "main.asm", 1).unresolved);
    EXPECT_FALSE(OnlyStatement(b, "main.asm", 4).unresolved);
    ASSERT_EQ(b.diagnostics.size(), 1u);
    EXPECT_EQ(b.diagnostics[0].file, "main.asm");
    EXPECT_EQ(b.diagnostics[0].line, 2);
    EXPECT_EQ(b.diagnostics[0].useFile, "x.inc");
    EXPECT_EQ(b.diagnostics[0].useLine, 2);
}

}  // namespace
}  // namespace velk::api

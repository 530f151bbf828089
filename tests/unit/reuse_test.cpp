// The fast paths (pass 2 taking over what pass 1 found, runs of complete
// lines passed over without reading them, parses following earlier paths,
// equates read without the parser, ...): on sources where reading a line
// does more than usual, the run and its analysis must be the very same with
// any of them off, and with all of them off, as with all of them on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/analysis_text.h"
#include "support/test_support.h"

using namespace velk;

namespace {

std::string Lines(const std::string& line, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += line;
    return text;
}

// Instructions with register operands alone, each after each of the
// others (the marker and condition code they find differ), between lines
// with numbers and labels (one of them on such a line), and around a change
// of the optimisation.
std::string RegisterLinesSource() {
    const std::vector<std::string> lines = {
        "\tld\ta,b\n",   "\tret\tz\n",    "\tin\ta,(c)\n",  "\tex\tde,hl\n",      "\tjp\t(hl)\n",
        "\tadd\thl,bc\n", "\tret\n",       "\tpush\taf\n",   "\tld\t(hl),a ; x\n", "\tout\t(c),e\n",
        "\tinc\tbc\n",    "\tld\ta,5\n",   "\tjp\tnz,far\n", "\tsbc\thl,de  \n",   "\texx\n",
        "\tcp\t(hl)\n",   "\tld\tsp,hl\n", "\tjp\tback\n",   "\tex\taf,af'\n",     "\tld\ta,a\n"};
    const auto block = [&lines](const std::string& label) {
        std::string text;
        for (size_t shift = 0; shift < lines.size(); ++shift) {
            if (shift == lines.size() / 2) text += "\tnoopt\n";
            text += label + std::to_string(shift) + ":" + lines[shift];
            for (size_t i = 0; i < lines.size(); ++i) text += lines[(i * 7 + shift) % lines.size()];
        }
        return text;
    };
    return "back:\tnop\n" + block("a") + "\topt\n" + block("b") + "far:\tnop\n";
}

// Words for names defined further on: alone as operands (placed from their
// values in pass 2), and taken by operators, three to a line, as an index
// displacement or a relative jump (assembled again), each shape twice.
const char* const kForwardWords =
    "\torg\t0x100\n"
    "start:\tld\thl,fwd\n\tld\tde,-fwd\n\tld\tbc,fwd+1\n\tld\tsp,~fwd\n"
    "\tjp\tfwd\n\tjp\tnz,fwd\n\tcall\tfwd\n\tcall\tc,fwd\n\tcall\trst38\n\tjp\trst38\n"
    "\tld\ta,(fwd)\n\tld\t(fwd),a\n\tld\thl,(fwd)\n\tld\t(fwd),hl\n\tld\tix,fwd\n\tld\tiy,(fwd)\n"
    "\tld\tde,(fwd)\n\tld\t(fwd),sp\n\tld\ta,(ix+disp)\n\tjr\tfwd\n\tdjnz\tfwd\n\tld\ta,low8\n"
    "\tdw\tfwd,fwd\n\tdw\tfwd,start,fwd\n\tdw\ta1,a2,a3\n\tdw\ta1\n\tdw\tfwd,fwd+1\n\tdw\tfwd,-fwd\n"
    "v2\tset\tfwd\n\tdw\tfwd,v2\n"
    "self:\tld\tde,self\n\tjp\tfwd\n\tld\thl,fwd\n\tld\thl,var\n\tld\thl,minus\n"
    "var\tset\t3\n\tld\thl,var\n"
    "fwd:\tnop\nrst38\tequ\t0x38\nbig\tequ\t70000\nminus\tequ\t-5\ndisp\tequ\t4\nlow8\tequ\t9\n"
    "a1\tequ\t1\na2\tequ\t2\na3\tequ\t3\nvar\tset\t4\n";

struct ReuseCase {
    const char* what;
    std::map<std::string, std::string> files;  // "t.asm" is assembled
    std::vector<std::string> options;
};

const ReuseCase kCases[] = {
    {"carriage returns, tabs and dropped control characters",
     {{"t.asm", Lines("\tld\ta,b\r\n\tnop\x01\n", 20) + "l1:\tld\thl,l1\r\n"}}, {"-q"}},
    {"a cut line among known ones",
     {{"t.asm", "\tnop\n\tld\ta,1 ;" + std::string(300, 'x') + "\n\tnop\n\tinc\thl\n"}}, {"-q"}},
    {"progress lines, no -q", {{"t.asm", Lines("\tnop\n", 260) + Lines("e:\tequ\t1\n", 1) + Lines("\tinc\ta\n", 120)}}, {}},
    {"progress lines every 25 with -v", {{"t.asm", Lines("\tnop\n", 130)}}, {"-v"}},
    {"an unterminated last line and the end mark",
     {{"t.asm", "\tnop\n\tinc\ta\n\tdec\ta"}}, {"-q"}},
    {"the end mark after known lines", {{"t.asm", "\tnop\n\tinc\ta\n\x1a\tdec\ta\n"}}, {"-q"}},
    {"a run of end marks after a comment line", {{"t.asm", ";\n" + std::string(16, '\x1a')}}, {"-q"}},
    {"lines of includes counted against the bound",
     {{"t.asm", "\tinclude\t\"b.asm\"\n\tinclude\t\"b.asm\"\n\tnop\n"}, {"b.asm", Lines("\tnop\n", 6)}},
     {"-q", "--limit-expansion-lines=9"}},
    {"lines of includes counted against the bound in pass 2 only",
     {{"t.asm", "\tinclude\t\"b.asm\"\n\tif\tmore\n\tinclude\t\"b.asm\"\n\tendif\nmore:\tequ\t1\n"},
      {"b.asm", Lines("\tnop\n", 6)}},
     {"-q", "--limit-expansion-lines=9"}},
    {"a one-line file included twice in a row: the same line again",
     {{"t.asm", "\tinclude\t\"b.asm\"\n\tinclude\t\"b.asm\"\n\tnop\n"}, {"b.asm", "\tinc\ta\n"}}, {"-q"}},
    {"placed bytes past the bound", {{"t.asm", Lines("\tld\thl,1\n", 30)}}, {"-q", "--limit-placed-bytes=40"}},
    {"a location that moves in pass 2",
     {{"t.asm", "\tds\tgap\n\tnop\nl:\tld\ta,b\n\tinc\ta\ngap:\tequ\t3\n\tdw\tl\n"}}, {"-q"}},
    {"a listing switched on and off",
     {{"t.asm", Lines("\tnop\n", 5) + "\tnolist\n" + Lines("\tinc\ta\n", 5) + "\tlist\n" + Lines("\tdec\ta\n", 5)}},
     {"-q", "-lt.lst"}},
    {"a debug file", {{"t.asm", Lines("\tnop\n\tld\ta,5\n", 5)}}, {"-q", "-g"}},
    {"comment lines: long and cut, blank, before the end mark",
     {{"t.asm", "; one\n\t; two\n   \n\n;" + std::string(250, 'c') + "cut\n\tdw\tcut\n; three\x1a\n\tnop\n"}},
     {"-q"}},
    {"comment lines in a structure and a macro",
     {{"t.asm", "\tstruct\trec\n; a\n\tdb\tfld\n\n\tend struct\nmac\tmacro\n; in\n\tnop\n\tendm\n\tmac\n; x\n"
                "\tmac\n\tld\ta,fld\n"}},
     {"-q"}},
    {"register operands alone, for the Z80, with a listing of cycles",
     {{"t.asm", RegisterLinesSource()}}, {"-q", "-x", "-c", "-lt.lst"}},
    {"register operands alone, for the 8080 (some of them refused)", {{"t.asm", RegisterLinesSource()}}, {"-q"}},
    {"register operands alone, for the Z180", {{"t.asm", RegisterLinesSource()}}, {"-q", "-x4"}},
    {"code past 64 KiB, where velk's location counter goes on", {{"t.asm", "\torg\t0xfff0\n" + Lines("\tld\thl,1\n\tinc\ta\n", 8)}},
     {"-q", "-x"}},
    {"optimisation switched off in pass 2 only, by a block on a later name",
     {{"t.asm", "\tif\tlater\n\tnoopt\n\tendif\n\tjr\tnz,0\n\tjp\t0\nlater:\tequ\t1\n"}}, {"-q"}},
    {"strings through a character map changed in pass 2 only, and restored",
     {{"t.asm", "\tdb\t\"AB\",0\n\tif\tlater\n\tcmap\t0x41,\"x\"\n\tendif\n\tdb\t\"AB\",0\n\tdefm\t\"A\"\n"
                "\tld\ta,'A'\n\tcmap\n\tdb\t\"AB\"\nlater:\tequ\t1\n"}},
     {"-q"}},
    {"set as an instruction and as an assignment, of the same text twice",
     {{"t.asm", "cnt\tset\t1\n\tset\t1,a\n\tld\ta,cnt\ncnt\tset\tcnt+1\n\tset\t1,a\n\tld\ta,cnt\n"}}, {"-q", "-x"}},
    {"reserved space and alignment that move in pass 2",
     {{"t.asm", "\tds\t3\n\talign\n\tdb\t1,2\n\talign\n\tif\tgap\n\tds\t1\n\tendif\n\talign\t4\n\tdb\t2\n\talign\n"
                "gap:\tequ\t1\n"}},
     {"-q"}},
    {"words for names defined further on, for the Z80", {{"t.asm", kForwardWords}}, {"-q", "-x"}},
    {"words for names defined further on, without optimisation, with a listing of cycles",
     {{"t.asm", kForwardWords}}, {"-q", "-x", "-n", "-c", "-lt.lst"}},
    {"words for names defined further on, for the 8080 (relative jumps made long)",
     {{"t.asm", "\tdjnz\tfwd\n\tjr\tfwd\n\tjr\tz,fwd\n\tld\thl,fwd\n\tdjnz\tfwd\nfwd:\tnop\n"}}, {"-q"}},
    {"words for names defined further on whose values do not fit",
     {{"t.asm", "\tmemsize\t12\n\tjp\tfar\n\tcall\tfar\n\tld\thl,far\n\tdw\tbig\n\tjp\tbig\n\tld\thl,big\n\tdw\tminus\n"
                "\tld\thl,name\nfar\tequ\t5000\nbig\tequ\t70000\nminus\tequ\t-5\nname\tmacro\n\tendm\n"}},
     {"-q", "-x"}},
    {"conditional lines between known ones",
     {{"t.asm", "\tnop\n\tif\t0\n\tinc\ta\n\tendif\n\tinc\ta\n\tif\t1\n\tnop\n\tendif\n"}}, {"-q"}},
    {"equates the quick reader leaves to the parser, after names it has read",
     {{"t.asm", "foo\tequ\t1\nbar\tequ\tfoo+(1)\nbaz\tequ\tfoo+1\nqux\tequ\tfoo*bar+baz/(foo)\n"
                "s\tequ\tfoo+'a'\nu\tequ\tlater-foo\n\tdw\tbar,u\nlater:\tnop\n"}},
     {"-q"}},
    {"labels with a colon, two colons, and a colon before an instruction",
     {{"t.asm", "a1:\tnop\na2::\tnop\na3:ld\ta,b\na4: equ 5\n\tjp\ta1\n\tjp\ta2\n\tld\ta,a4\n"}}, {"-q", "-x"}},
};

// The end mark after a line: the read that meets it stops there, and
// nothing it copied beyond the terminated line is read as a statement.
TEST(Reuse, EndMarkRunAfterALineIsTheEndOfTheSource) {
    std::vector<std::string> settings = test::FastPathSettings();
    settings.insert(settings.begin(), "--fast-paths=all");
    for (const char* first : {";\n", "\tnop\n", "; x\n\tnop\n"}) {
        for (size_t marks : {1u, 15u, 16u, 40u}) {
            SCOPED_TRACE(std::string(first) + std::to_string(marks));
            const std::string source = first + std::string(marks, '\x1a');
            for (const std::string& setting : settings) {
                const test::RunResult r = test::Assemble(source, {"-q", setting});
                EXPECT_EQ(r.exitCode, 0) << setting << "\n" << r.out;
                EXPECT_EQ(r.out.find("Expecting"), std::string::npos) << setting << "\n" << r.out;
            }
        }
    }
}

TEST(Reuse, EveryFastPathOffIsTheSameRun) {
    const std::vector<std::string> settings = test::FastPathSettings();
    for (const ReuseCase& c : kCases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = c.options;
        args.push_back("t.asm");
        for (const Profile* profile : {&kVelkProfile, &kVelkDosProfile}) {
            const test::RunResult fast = test::RunInMemory(args, c.files, *profile);
            for (const std::string& setting : settings) {
                const test::RunResult plain = test::RunInMemory(test::With(setting, args), c.files, *profile);
                const std::string d = test::RunDifference(fast, plain);
                EXPECT_TRUE(d.empty()) << (profile == &kVelkProfile ? "velk " : "velk-dos ") << setting << ":\n" << d;
            }
        }
        const std::string fast = test::AnalyseInMemory(c.options, "t.asm", c.files);
        for (const std::string& setting : settings) {
            const std::string plain = test::AnalyseInMemory(test::With(setting, c.options), "t.asm", c.files);
            EXPECT_TRUE(plain == fast) << "analysis " << setting << ":\n" << test::TextDiff(fast, plain);
        }
    }
}

}  // namespace

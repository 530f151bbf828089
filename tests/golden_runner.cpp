// Walks tests/golden/<group>/NAME.asm and runs each case in-process: the
// group folder's files form an in-memory file system, NAME.args holds the
// command line (default: NAME.asm), and every expectation file present
// (NAME.out, .err, .lst, .bin, .hex, .s19, .dbg, .sld, .exit; NAME.dos.* for
// velk-dos) must match. With VELK_GOLDEN_UPDATE=1 in the environment the
// expectation files a case has are rewritten with what it produced instead.
// Each case is also run with the fast paths off, all of them and each alone,
// and must give the same run and the same analysis as with all of them on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "support/analysis_text.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> SplitArgs(const std::string& line) {
    std::vector<std::string> args;
    std::istringstream in(line);
    std::string word;
    while (in >> word) args.push_back(word);
    return args;
}

struct Case {
    fs::path dir;
    std::string name;
};

void PrintTo(const Case& c, std::ostream* os) { *os << (c.dir / c.name).string(); }

std::vector<Case> FindCases() {
    std::vector<Case> cases;
    fs::path root = VELK_GOLDEN_DIR;
    if (!fs::exists(root)) return cases;
    for (auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.path().extension() == ".asm") cases.push_back({entry.path().parent_path(), entry.path().stem().string()});
    }
    std::sort(cases.begin(), cases.end(), [](const Case& x, const Case& y) {
        return (x.dir / x.name).string() < (y.dir / y.name).string();
    });
    return cases;
}

// The group folder's input files: everything but the expectations and
// settings of its cases (a case's own .bin/.hex/.s19/.dbg/.sld are expectations;
// other such files are inputs for include directives).
std::map<std::string, std::string> GroupFiles(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (auto& entry : fs::directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        const fs::path& p = entry.path();
        std::string ext = p.extension().string();
        if (ext == ".out" || ext == ".err" || ext == ".lst" || ext == ".exit" || ext == ".args" || ext == ".dos")
            continue;
        if (p.stem().extension() == ".dos") continue;  // NAME.dos.<ext>: an expectation of velk-dos
        if ((ext == ".bin" || ext == ".hex" || ext == ".s19" || ext == ".dbg" || ext == ".sld") &&
            fs::exists(p.parent_path() / (p.stem().string() + ".asm")))
            continue;
        files[p.filename().string()] = ReadFile(p);
    }
    return files;
}

class Golden : public ::testing::TestWithParam<Case> {};

std::string Lower(std::string s) {
    for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

bool UpdateMode() {
    const char* v = std::getenv("VELK_GOLDEN_UPDATE");
    return v && std::string(v) == "1";
}

// The case's command line: the first line of NAME.args, or NAME.asm.
std::vector<std::string> CaseArgs(const Case& c) {
    fs::path base = c.dir / c.name;
    std::vector<std::string> args{c.name + ".asm"};
    if (fs::exists(base.string() + ".args")) {
        std::string first = ReadFile(base.string() + ".args");
        first = first.substr(0, first.find('\n'));
        args = SplitArgs(first);
    }
    return args;
}

// Runs the case with one profile and compares the expectations whose names
// are `stem` + extension (stem is NAME, or NAME.dos for velk-dos); in update
// mode, rewrites those that differ.
void RunCase(const Case& c, const velk::Profile& profile, const std::string& stem) {
    auto r = velk::test::RunInMemory(CaseArgs(c), GroupFiles(c.dir), profile);
    const std::string want = (c.dir / stem).string();
    const bool update = UpdateMode();
    auto rewrite = [&](const fs::path& p, const std::string& got) {
        std::ofstream(p, std::ios::binary) << got;
        std::cout << "updated " << p.string() << "\n";
    };
    int wantExit = 0;
    if (fs::exists(want + ".exit")) wantExit = std::stoi(ReadFile(want + ".exit"));
    if (update && fs::exists(want + ".exit") && r.exitCode != wantExit)
        rewrite(want + ".exit", std::to_string(r.exitCode) + "\n");
    else
        EXPECT_EQ(r.exitCode, wantExit) << stem << " stdout:\n" << r.out;
    auto check = [&](const char* ext, const std::string& got, bool binary) {
        fs::path p = want + ext;
        if (!fs::exists(p)) return;
        std::string expected = ReadFile(p);
        if (expected == got) return;
        if (update)
            rewrite(p, got);
        else
            ADD_FAILURE() << stem << ext << ": "
                          << (binary ? velk::test::BinaryDiff(expected, got) : velk::test::TextDiff(expected, got));
    };
    check(".out", r.out, false);
    check(".err", r.err, false);
    for (const char* ext : {".lst", ".bin", ".hex", ".s19", ".dbg", ".sld"}) {
        // velk-dos derives its file names in lower case.
        const bool dos = &profile == &velk::kVelkDosProfile;
        std::string produced = r.File((dos ? Lower(c.name) : c.name) + ext);
        check(ext, produced, std::string(ext) == ".bin" || std::string(ext) == ".dbg");
    }
}

bool HasDosExpectations(const Case& c) {
    for (auto& entry : fs::directory_iterator(c.dir)) {
        std::string n = entry.path().filename().string();
        if (n.rfind(c.name + ".dos.", 0) == 0) return true;
    }
    return false;
}

TEST_P(Golden, Matches) {
    const Case& c = GetParam();
    const bool dosOnly = fs::exists((c.dir / c.name).string() + ".dos");
    RunCase(c, dosOnly ? velk::kVelkDosProfile : velk::kVelkProfile, c.name);
    if (!dosOnly && HasDosExpectations(c)) RunCase(c, velk::kVelkDosProfile, c.name + ".dos");
}

// The fast paths skip work the plain assembler does: with any of them off,
// or all, both programs must make the very same run (exit code, standard
// output and error, files), and the analysis an editor is shown must be the
// same.
TEST_P(Golden, SameWithFastPathsOff) {
    const Case& c = GetParam();
    const std::vector<std::string> args = CaseArgs(c);
    const std::map<std::string, std::string> files = GroupFiles(c.dir);
    const std::vector<std::string> settings = velk::test::FastPathSettings();
    bool assembles = false;
    for (const velk::Profile* profile : {&velk::kVelkProfile, &velk::kVelkDosProfile}) {
        const char* program = profile == &velk::kVelkProfile ? "velk" : "velk-dos";
        const velk::test::RunResult fast = velk::test::RunInMemory(args, files, *profile);
        // Cases of the option parser (usage, help, refusals) assemble nothing.
        if (fast.out.find("Usage:") != std::string::npos) continue;
        if (profile == &velk::kVelkProfile) assembles = true;
        for (const std::string& setting : settings) {
            const velk::test::RunResult plain = velk::test::RunInMemory(velk::test::With(setting, args), files, *profile);
            const std::string d = velk::test::RunDifference(fast, plain);
            if (!d.empty()) ADD_FAILURE() << program << " " << setting << ":\n" << d;
        }
    }
    // The analysis takes the command line without its last word, the source.
    if (!assembles || args.empty()) return;
    const std::vector<std::string> options(args.begin(), args.end() - 1);
    const std::string fast = velk::test::AnalyseInMemory(options, args.back(), files);
    for (const std::string& setting : settings) {
        const std::string plain = velk::test::AnalyseInMemory(velk::test::With(setting, options), args.back(), files);
        if (plain != fast) ADD_FAILURE() << "analysis " << setting << ":\n" << velk::test::TextDiff(fast, plain);
    }
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    std::string n = info.param.dir.filename().string() + "_" + info.param.name;
    for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
}

INSTANTIATE_TEST_SUITE_P(Cases, Golden, ::testing::ValuesIn(FindCases()), CaseName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Golden);

}  // namespace

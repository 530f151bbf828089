// Walks tests/golden/<group>/NAME.asm and runs each case in-process: the
// group folder's files form an in-memory file system, NAME.args holds the
// command line (default: NAME.asm), and every expectation file present
// (NAME.out, .err, .lst, .bin, .hex, .s19, .dbg, .exit) must match.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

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

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        line += c;
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// A compact diff: the first differing line with some context.
std::string TextDiff(const std::string& want, const std::string& got) {
    auto w = Lines(want), g = Lines(got);
    size_t i = 0;
    while (i < w.size() && i < g.size() && w[i] == g[i]) ++i;
    std::ostringstream s;
    s << "first difference at line " << (i + 1) << "\n";
    for (size_t k = i; k < std::min(w.size(), i + 4); ++k) s << "-" << w[k];
    for (size_t k = i; k < std::min(g.size(), i + 4); ++k) s << "+" << g[k];
    return s.str();
}

std::string BinaryDiff(const std::string& want, const std::string& got) {
    size_t i = 0;
    while (i < want.size() && i < got.size() && want[i] == got[i]) ++i;
    std::ostringstream s;
    s << "sizes " << want.size() << " (expected) and " << got.size() << ", first difference at offset " << i;
    return s.str();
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
// settings of its cases (a case's own .bin/.hex/.s19/.dbg are expectations;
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
        if ((ext == ".bin" || ext == ".hex" || ext == ".s19" || ext == ".dbg") &&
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

// Runs the case with one profile and compares the expectations whose names
// are `stem` + extension (stem is NAME, or NAME.dos for velk-dos).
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

void RunCase(const Case& c, const velk::Profile& profile, const std::string& stem) {
    auto r = velk::test::RunInMemory(CaseArgs(c), GroupFiles(c.dir), profile);
    const std::string want = (c.dir / stem).string();
    int wantExit = 0;
    if (fs::exists(want + ".exit")) wantExit = std::stoi(ReadFile(want + ".exit"));
    EXPECT_EQ(r.exitCode, wantExit) << stem << " stdout:\n" << r.out;
    auto check = [&](const char* ext, const std::string& got, bool binary) {
        fs::path p = want + ext;
        if (!fs::exists(p)) return;
        std::string expected = ReadFile(p);
        if (expected != got)
            ADD_FAILURE() << stem << ext << ": " << (binary ? BinaryDiff(expected, got) : TextDiff(expected, got));
    };
    check(".out", r.out, false);
    check(".err", r.err, false);
    for (const char* ext : {".lst", ".bin", ".hex", ".s19", ".dbg"}) {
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

// Pass 2 takes over what pass 1 found for lines whose outcome cannot change,
// and statements are parsed along the paths earlier statements of the same
// shape took; assembling and parsing every line anew must give the very
// same run.
TEST_P(Golden, SameWhenPass2AssemblesEveryLine) {
    const Case& c = GetParam();
    const std::vector<std::string> args = CaseArgs(c);
    std::vector<std::string> full{"--pass2-reuse=no", "--parse-memo=no"};
    full.insert(full.end(), args.begin(), args.end());
    for (const velk::Profile* profile : {&velk::kVelkProfile, &velk::kVelkDosProfile}) {
        auto reused = velk::test::RunInMemory(args, GroupFiles(c.dir), *profile);
        auto anew = velk::test::RunInMemory(full, GroupFiles(c.dir), *profile);
        // Cases of the option parser (usage, help, refusals) assemble nothing.
        if (reused.out.find("Usage:") != std::string::npos) continue;
        EXPECT_EQ(reused.exitCode, anew.exitCode);
        EXPECT_EQ(reused.out, anew.out);
        EXPECT_EQ(reused.err, anew.err);
        EXPECT_TRUE(reused.files == anew.files) << "files differ";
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

// The golden cases against the Windows programs, run as processes: for each
// tests/golden/<group>/NAME.asm, a fresh folder gets the group's input
// files, velk.exe or velk-dos.exe runs there with NAME.args (default
// NAME.asm), and its exit code, standard output, standard error and files
// must equal the expectations byte for byte, as the in-process runner
// (tests/golden_runner.cpp) checks them on Linux. Files are compared under
// their exact names, and no temporary output file may be left behind. A
// case whose source has a name that Windows reserves for a device (NUL,
// CON, ...: "nul.asm" is the NUL device there) cannot exist on Windows and
// is skipped.
//
// Built for Windows and run under Wine, one process for all cases:
//   velk_wine_golden GOLDEN_DIR WORK_DIR VELK_EXE VELK_DOS_EXE
// Prints each failure and skip, then "N passed, N failed, N skipped";
// exits 1 on a failure.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "process_windows.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

struct Case {
    fs::path dir;
    std::string name;
};

std::vector<Case> FindCases(const fs::path& root) {
    std::vector<Case> cases;
    for (auto& entry : fs::recursive_directory_iterator(root))
        if (entry.path().extension() == ".asm")
            cases.push_back({entry.path().parent_path(), entry.path().stem().string()});
    std::sort(cases.begin(), cases.end(),
              [](const Case& x, const Case& y) { return (x.dir / x.name).string() < (y.dir / y.name).string(); });
    return cases;
}

// The group's input files: everything but its cases' expectations and
// settings (as tests/golden_runner.cpp chooses them).
std::vector<fs::path> GroupFiles(const fs::path& dir) {
    std::vector<fs::path> files;
    for (auto& entry : fs::directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        const fs::path& p = entry.path();
        const std::string ext = p.extension().string();
        if (ext == ".out" || ext == ".err" || ext == ".lst" || ext == ".exit" || ext == ".args" || ext == ".dos")
            continue;
        if (p.stem().extension() == ".dos") continue;
        if ((ext == ".bin" || ext == ".hex" || ext == ".s19" || ext == ".dbg") &&
            fs::exists(p.parent_path() / (p.stem().string() + ".asm")))
            continue;
        files.push_back(p);
    }
    return files;
}

std::vector<std::string> CaseArgs(const Case& c) {
    const fs::path args = c.dir / (c.name + ".args");
    if (!fs::exists(args)) return {c.name + ".asm"};
    std::string first = ReadFile(args);
    first = first.substr(0, first.find('\n'));
    std::istringstream in(first);
    std::vector<std::string> words;
    std::string word;
    while (in >> word) words.push_back(word);
    return words;
}

// CON, PRN, AUX, NUL, COM1 to COM9 and LPT1 to LPT9, with any extension.
bool IsDeviceName(const std::string& name) {
    const std::string base = Lower(name.substr(0, name.find('.')));
    if (base == "con" || base == "prn" || base == "aux" || base == "nul") return true;
    return base.size() == 4 && (base.rfind("com", 0) == 0 || base.rfind("lpt", 0) == 0) && base[3] >= '1' &&
           base[3] <= '9';
}

bool HasDosExpectations(const Case& c) {
    for (auto& entry : fs::directory_iterator(c.dir))
        if (entry.path().filename().string().rfind(c.name + ".dos.", 0) == 0) return true;
    return false;
}

// The first line where two texts differ, with both versions of it.
std::string FirstDifference(const std::string& want, const std::string& got) {
    size_t line = 1, start = 0, i = 0;
    while (i < want.size() && i < got.size() && want[i] == got[i]) {
        if (want[i] == '\n') {
            ++line;
            start = i + 1;
        }
        ++i;
    }
    auto lineAt = [start](const std::string& s) { return s.substr(start, s.find('\n', start) - start); };
    std::ostringstream out;
    out << "sizes " << want.size() << " (expected) and " << got.size() << ", first difference at byte " << i
        << ", line " << line << "\n      -" << lineAt(want) << "\n      +" << lineAt(got);
    return out.str();
}

struct Runner {
    fs::path work;
    fs::path velk, velkDos;
    int passed = 0, failed = 0, skipped = 0;

    // Runs one case with one program; `stem` names its expectations.
    void Run(const Case& c, bool dos, const std::string& stem) {
        const std::string label = c.dir.filename().string() + "/" + stem;
        const fs::path folder = work / c.dir.filename() / ("case-" + stem);
        fs::create_directories(folder);
        std::set<std::string> inputs;
        for (const fs::path& p : GroupFiles(c.dir)) {
            fs::copy_file(p, folder / p.filename(), fs::copy_options::overwrite_existing);
            inputs.insert(p.filename().string());
        }
        const fs::path out = work / (label + ".stdout"), err = work / (label + ".stderr");
        const velk::wintest::Outcome r =
            velk::wintest::RunProcess(dos ? velkDos : velk, CaseArgs(c), folder, out, err, 60000);
        std::vector<std::string> problems;
        if (!r.error.empty()) problems.push_back(r.error);
        const fs::path want = c.dir / stem;
        int wantExit = 0;
        if (fs::exists(want.string() + ".exit")) wantExit = std::stoi(ReadFile(want.string() + ".exit"));
        if (r.exitCode != wantExit)
            problems.push_back("exit code " + std::to_string(r.exitCode) + ", expected " + std::to_string(wantExit));
        auto compare = [&](const std::string& ext, const std::string& got) {
            const fs::path p = want.string() + ext;
            if (!fs::exists(p)) return;
            const std::string expected = ReadFile(p);
            if (expected != got) problems.push_back(stem + ext + ": " + FirstDifference(expected, got));
        };
        compare(".out", ReadFile(out));
        compare(".err", ReadFile(err));
        // The files the run left, under their names as written on disk.
        std::set<std::string> written;
        for (auto& entry : fs::directory_iterator(folder)) written.insert(entry.path().filename().string());
        for (const char* ext : {".lst", ".bin", ".hex", ".s19", ".dbg"}) {
            if (!fs::exists(want.string() + ext)) continue;
            // velk-dos derives its file names in lower case.
            const std::string name = (dos ? Lower(c.name) : c.name) + ext;
            if (!inputs.count(name) && !written.count(name)) {
                problems.push_back(name + " was not written under that name");
                continue;
            }
            compare(ext, ReadFile(folder / name));
        }
        for (const std::string& name : written)
            if (name.size() > 1 && name[0] == '.' && name.find(".velk") != std::string::npos)
                problems.push_back("temporary file left: " + name);
        if (problems.empty()) {
            ++passed;
            return;
        }
        ++failed;
        std::printf("FAIL: %s\n", label.c_str());
        for (const std::string& p : problems) std::printf("    %s\n", p.c_str());
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: velk_wine_golden GOLDEN_DIR WORK_DIR VELK_EXE VELK_DOS_EXE\n");
        return 2;
    }
    // The in-process runs see no environment: neither do these.
    ::SetEnvironmentVariableW(L"INCLUDE", nullptr);
    Runner runner;
    runner.work = argv[2];
    runner.velk = argv[3];
    runner.velkDos = argv[4];
    std::error_code ignored;
    fs::remove_all(runner.work, ignored);
    const DWORD start = ::GetTickCount();
    for (const Case& c : FindCases(argv[1])) {
        if (IsDeviceName(c.name)) {
            std::printf("skipped: %s/%s (a device name on Windows)\n", c.dir.filename().string().c_str(),
                        c.name.c_str());
            ++runner.skipped;
            continue;
        }
        const bool dosOnly = fs::exists(c.dir / (c.name + ".dos"));
        runner.Run(c, dosOnly, c.name);
        if (!dosOnly && HasDosExpectations(c)) runner.Run(c, true, c.name + ".dos");
    }
    std::printf("%d runs in %.1f s\n", runner.passed + runner.failed, (::GetTickCount() - start) / 1000.0);
    std::printf("%d passed, %d failed, %d skipped\n", runner.passed, runner.failed, runner.skipped);
    return runner.failed == 0 && runner.passed > 0 ? 0 : 1;
}

// Runs inputs through the fuzzer's entry without libFuzzer: every regular
// file of each directory named (sorted by name), and every file named
// directly. A failing input aborts inside the entry. With VELK_REPLAY_VERBOSE
// set, each input's name goes to standard error before it runs (on failure
// the last name shown is the culprit) and its name and run time in seconds
// to standard output after it. Exit 1 when nothing was run.
//   velk_fuzz_replay tests/fuzz/corpus [more dirs or files]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        fs::path p = argv[i];
        std::error_code ec;
        if (fs::is_directory(p, ec)) {
            std::vector<fs::path> files;
            for (const auto& entry : fs::directory_iterator(p)) {
                if (entry.is_regular_file()) files.push_back(entry.path());
            }
            std::sort(files.begin(), files.end());
            inputs.insert(inputs.end(), files.begin(), files.end());
        } else if (fs::is_regular_file(p, ec)) {
            inputs.push_back(p);
        } else {
            std::fprintf(stderr, "velk_fuzz_replay: no such file or directory: %s\n", argv[i]);
            return 1;
        }
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "usage: velk_fuzz_replay dir-or-file...\n");
        return 1;
    }
    const bool verbose = std::getenv("VELK_REPLAY_VERBOSE") != nullptr;
    const auto begin = std::chrono::steady_clock::now();
    double slowest = 0;
    std::string slowestName;
    for (const fs::path& p : inputs) {
        std::ifstream in(p, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (verbose) std::fprintf(stderr, "%s\n", p.c_str());
        const auto start = std::chrono::steady_clock::now();
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (verbose) std::printf("%s %.6f\n", p.filename().c_str(), seconds);
        if (seconds > slowest) {
            slowest = seconds;
            slowestName = p.filename().string();
        }
    }
    const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    std::printf("%zu inputs in %.2f s; slowest %s (%.3f s)\n", inputs.size(), total, slowestName.c_str(), slowest);
    return 0;
}

// Picks the corpus to keep: runs every input through the fuzzer's entry,
// notes the edges each one reaches, and prints a greedy set cover of all
// edges seen, the cheapest inputs first (cost: the size, 1000 bytes per
// file, 200 bytes per millisecond of run time). libFuzzer's -merge=1 keeps
// every input that adds an edge in the order it meets them, which leaves
// about three times as many.
//
//   velk_fuzz_cover dir...   (prints the paths of the inputs to keep)
//
// The edges are the 8-bit counters the -fsanitize=fuzzer-no-link build
// places, read here directly: this program takes the place of libFuzzer's
// runtime, so its edges are the ones libFuzzer counts (cov:). Built with
// -DVELK_FUZZ=ON, without sanitizers (their runtime brings the same
// callbacks).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// The counters of the whole program: one section, which every instrumented
// file announces at start-up.
struct Counters {
    uint8_t* start = nullptr;
    size_t size = 0;
};

Counters& TheCounters() {
    static Counters counters;
    return counters;
}

}  // namespace

extern "C" {
void __sanitizer_cov_8bit_counters_init(char* start, char* stop) {
    Counters& c = TheCounters();
    uint8_t* first = reinterpret_cast<uint8_t*>(start);
    uint8_t* last = reinterpret_cast<uint8_t*>(stop);
    uint8_t* end = c.start ? c.start + c.size : last;
    if (c.start == nullptr || first < c.start) c.start = first;
    if (last > end) end = last;
    c.size = static_cast<size_t>(end - c.start);
}
void __sanitizer_cov_pcs_init(const uintptr_t*, const uintptr_t*) {}
// The other callbacks of the instrumentation, which only libFuzzer uses.
thread_local uintptr_t __sancov_lowest_stack;
void __sanitizer_cov_trace_cmp1(uint8_t, uint8_t) {}
void __sanitizer_cov_trace_cmp2(uint16_t, uint16_t) {}
void __sanitizer_cov_trace_cmp4(uint32_t, uint32_t) {}
void __sanitizer_cov_trace_cmp8(uint64_t, uint64_t) {}
void __sanitizer_cov_trace_const_cmp1(uint8_t, uint8_t) {}
void __sanitizer_cov_trace_const_cmp2(uint16_t, uint16_t) {}
void __sanitizer_cov_trace_const_cmp4(uint32_t, uint32_t) {}
void __sanitizer_cov_trace_const_cmp8(uint64_t, uint64_t) {}
void __sanitizer_cov_trace_switch(uint64_t, uint64_t*) {}
void __sanitizer_cov_trace_div4(uint32_t) {}
void __sanitizer_cov_trace_div8(uint64_t) {}
void __sanitizer_cov_trace_gep(uintptr_t) {}
void __sanitizer_cov_trace_pc_indir(uintptr_t) {}
}

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        for (const auto& entry : fs::directory_iterator(argv[i])) {
            if (entry.is_regular_file()) inputs.push_back(entry.path());
        }
    }
    std::sort(inputs.begin(), inputs.end());
    const Counters& counters = TheCounters();
    if (inputs.empty() || counters.size == 0) {
        std::fprintf(stderr, "usage: velk_fuzz_cover dir... (in a -DVELK_FUZZ=ON build)\n");
        return 1;
    }

    std::vector<std::vector<uint32_t>> edges(inputs.size());
    std::vector<double> cost(inputs.size());
    std::vector<uint8_t> seen(counters.size, 0);
    for (size_t i = 0; i < inputs.size(); ++i) {
        std::ifstream in(inputs[i], std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::memset(counters.start, 0, counters.size);
        const auto start = std::chrono::steady_clock::now();
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        for (uint32_t e = 0; e < counters.size; ++e) {
            if (counters.start[e]) {
                edges[i].push_back(e);
                seen[e] = 1;
            }
        }
        cost[i] = static_cast<double>(bytes.size()) + 1000 + 200000 * seconds;
    }

    // Greedy: the input with the most new edges per cost, until all are in.
    size_t left = static_cast<size_t>(std::count(seen.begin(), seen.end(), 1));
    const size_t total = left;
    std::vector<uint8_t> covered(counters.size, 0);
    std::vector<size_t> chosen;
    std::vector<uint8_t> done(inputs.size(), 0);
    while (left > 0) {
        double best = 0;
        size_t pick = 0;
        for (size_t i = 0; i < inputs.size(); ++i) {
            if (done[i]) continue;
            size_t gain = 0;
            for (uint32_t e : edges[i]) gain += !covered[e];
            if (gain == 0) {
                done[i] = 1;
                continue;
            }
            if (gain / cost[i] > best) {
                best = gain / cost[i];
                pick = i;
            }
        }
        done[pick] = 1;
        chosen.push_back(pick);
        for (uint32_t e : edges[pick]) {
            if (!covered[e]) {
                covered[e] = 1;
                --left;
            }
        }
    }
    // Inputs chosen early whose edges later choices all reach too go again.
    std::vector<uint32_t> reached(counters.size, 0);
    for (size_t i : chosen) {
        for (uint32_t e : edges[i]) ++reached[e];
    }
    size_t kept = 0;
    for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) {
        const auto& reaches = edges[*it];
        const bool needed = std::any_of(reaches.begin(), reaches.end(), [&](uint32_t e) { return reached[e] == 1; });
        if (needed) {
            std::printf("%s\n", inputs[*it].c_str());
            ++kept;
        } else {
            for (uint32_t e : edges[*it]) --reached[e];
        }
    }
    std::fprintf(stderr, "velk_fuzz_cover: %zu inputs, %zu edges, %zu kept\n", inputs.size(), total, kept);
    return 0;
}

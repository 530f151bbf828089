// velk_instref: writes the instruction reference (docs/instructions.md) by
// assembling every instruction form at every processor level in memory.
//
//   velk_instref                   the Markdown on standard output
//   velk_instref --output FILE     the Markdown into FILE
//   velk_instref --check FILE      exit 0 when FILE holds what would be
//                                  written now, 1 (with the first differing
//                                  line) when it does not
//   --jobs N                       threads to assemble on (default: one per core)
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "markdown.h"
#include "reference.h"

namespace {

int Usage() {
    std::fputs("usage: velk_instref [--output FILE | --check FILE] [--jobs N]\n", stderr);
    return 2;
}

bool ReadFile(const std::string& name, std::string& text) {
    std::ifstream in(name, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

std::string LineAt(const std::string& text, size_t number) {
    std::istringstream in(text);
    std::string line;
    for (size_t i = 0; i < number && std::getline(in, line);) ++i;
    return line;
}

// 0 when `file` holds `expected`; else reports the first differing line.
int Check(const std::string& file, const std::string& expected) {
    std::string found;
    if (!ReadFile(file, found)) {
        std::fprintf(stderr, "velk_instref: cannot read %s\n", file.c_str());
        return 1;
    }
    if (found == expected) return 0;
    size_t line = 1;
    for (size_t i = 0; i < found.size() && i < expected.size() && found[i] == expected[i]; ++i) {
        if (found[i] == '\n') ++line;
    }
    std::fprintf(stderr,
                 "%s is out of date: line %zu differs.\n  written now: %s\n  in the file: %s\n"
                 "Regenerate it with: velk_instref --output %s\n",
                 file.c_str(), line, LineAt(expected, line).c_str(), LineAt(found, line).c_str(), file.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string output, check;
    unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--output") == 0 && hasValue) {
            output = argv[++i];
        } else if (std::strcmp(argv[i], "--check") == 0 && hasValue) {
            check = argv[++i];
        } else if (std::strcmp(argv[i], "--jobs") == 0 && hasValue) {
            jobs = static_cast<unsigned>(std::max(1, std::atoi(argv[++i])));
        } else {
            return Usage();
        }
    }
    if (!output.empty() && !check.empty()) return Usage();
    std::string text;
    try {
        text = velk::instref::RenderMarkdown(velk::instref::BuildReference(jobs));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velk_instref: %s\n", e.what());
        return 2;
    }
    if (!check.empty()) return Check(check, text);
    if (output.empty()) {
        const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
        return std::fflush(stdout) == 0 && written ? 0 : 1;
    }
    std::ofstream out(output, std::ios::binary);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "velk_instref: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}

#include "support/test_support.h"

#include <algorithm>
#include <sstream>

#include "core/fast_paths.h"

namespace velk::test {

RunResult RunInMemory(const std::vector<std::string>& args, const std::map<std::string, std::string>& files,
                      const Profile& profile) {
    MemoryFileSystem fs;
    fs.files = files;
    StringConsole console;
    std::vector<const char*> argv;
    for (const auto& s : args) argv.push_back(s.c_str());
    RunResult r;
    r.exitCode = run(profile, argv, console, fs);
    r.out = std::move(console.out);
    r.err = std::move(console.err);
    for (auto& [name, text] : fs.files) {
        if (!files.count(name) || files.at(name) != text) r.files[name] = text;
    }
    return r;
}

RunResult Assemble(const std::string& source, const std::vector<std::string>& options, const Profile& profile) {
    std::vector<std::string> args = options;
    args.push_back("t.asm");
    return RunInMemory(args, {{"t.asm", source}}, profile);
}

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        if (!out.empty()) out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::vector<std::string> FastPathSettings() {
    std::vector<std::string> settings{"--fast-paths=none"};
    for (std::string_view name : kFastPathNames) settings.push_back("--fast-paths=-" + std::string(name));
    return settings;
}

std::vector<std::string> With(const std::string& setting, const std::vector<std::string>& args) {
    std::vector<std::string> all{setting};
    all.insert(all.end(), args.begin(), args.end());
    return all;
}

namespace {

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
    if (!line.empty()) lines.push_back(line + "(no line end)\n");
    return lines;
}

// Text of a listing or a report file, or bytes of an output image.
bool IsBinaryName(const std::string& name) {
    const size_t dot = name.rfind('.');
    const std::string ext = dot == std::string::npos ? "" : name.substr(dot);
    return ext == ".bin" || ext == ".BIN" || ext == ".dbg" || ext == ".DBG" || ext.empty();
}

}  // namespace

std::string TextDiff(const std::string& want, const std::string& got) {
    const std::vector<std::string> w = Lines(want), g = Lines(got);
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

std::string RunDifference(const RunResult& want, const RunResult& got) {
    std::string d;
    if (want.exitCode != got.exitCode)
        d += "exit code " + std::to_string(want.exitCode) + " and " + std::to_string(got.exitCode) + "\n";
    if (want.out != got.out) d += "standard output: " + TextDiff(want.out, got.out);
    if (want.err != got.err) d += "standard error: " + TextDiff(want.err, got.err);
    for (const auto& [name, text] : want.files) {
        auto it = got.files.find(name);
        if (it == got.files.end())
            d += "file " + name + " not created\n";
        else if (it->second != text)
            d += "file " + name + ": " +
                 (IsBinaryName(name) ? BinaryDiff(text, it->second) + "\n" : TextDiff(text, it->second));
    }
    for (const auto& [name, text] : got.files)
        if (!want.files.count(name)) d += "file " + name + " created as well\n";
    return d;
}

}  // namespace velk::test

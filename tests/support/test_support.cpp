#include "support/test_support.h"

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

}  // namespace velk::test

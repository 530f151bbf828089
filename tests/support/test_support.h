// Running the assembler in-process over an in-memory file system.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/assembler.h"

namespace velk::test {

struct RunResult {
    int exitCode = 0;
    std::string out;  // standard output
    std::string err;  // standard error
    // Files created by the run (listing, output, debug file), by name.
    std::map<std::string, std::string> files;
    std::string File(const std::string& name) const {
        auto it = files.find(name);
        return it == files.end() ? std::string() : it->second;
    }
};

// Runs `args` (without the program name; the source is one of them) with the
// given files present. The profile defaults to velk's.
RunResult RunInMemory(const std::vector<std::string>& args, const std::map<std::string, std::string>& files,
                      const Profile& profile = kVelkProfile);

// Assembles `source` as "t.asm" with extra options; the result's files hold
// "t.lst" and "t.bin" (or the names the options choose).
RunResult Assemble(const std::string& source, const std::vector<std::string>& options = {},
                   const Profile& profile = kVelkProfile);

// The bytes of a binary as "3e 05 c9" (lower-case hex, blank separated).
std::string Hex(const std::string& bytes);

// The settings of the fast paths that must each give the run of the default
// setting (all paths on): all of them off ("--fast-paths=none"), then each
// path off alone ("--fast-paths=-NAME"), for every path there is.
std::vector<std::string> FastPathSettings();
// `args` with `setting` in front.
std::vector<std::string> With(const std::string& setting, const std::vector<std::string>& args);

// The first line where two texts differ, with a few lines of each from there
// ("-" expected, "+" got).
std::string TextDiff(const std::string& want, const std::string& got);
// The sizes of two binaries and the first offset where they differ.
std::string BinaryDiff(const std::string& want, const std::string& got);

// How run `got` differs from run `want`: its exit code, standard output,
// standard error, and each file created, missing or changed; empty when
// they are the same run.
std::string RunDifference(const RunResult& want, const RunResult& got);

}  // namespace velk::test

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

}  // namespace velk::test

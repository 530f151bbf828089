// Starting a Windows program with its arguments in a folder, its standard
// output and standard error going to files, and waiting for it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace velk::wintest {

struct Outcome {
    int exitCode = -1;
    std::string error;  // why the program could not be run or waited for; empty when it ran
};

// Runs `program` with `args` (UTF-8, quoted as the C runtime splits a
// command line) in `folder`, standard input from NUL. Waits at most
// `timeoutMs` milliseconds, then ends the program.
Outcome RunProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                   const std::filesystem::path& folder, const std::filesystem::path& out,
                   const std::filesystem::path& err, unsigned timeoutMs);

}  // namespace velk::wintest

// The process's standard output and standard error.
#pragma once

#include <cstdio>

#include "core/console.h"

namespace velk {

class StdConsole : public Console {
public:
    StdConsole() { std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16); }
    void Out(std::string_view text) override { std::fwrite(text.data(), 1, text.size(), stdout); }
    void Err(std::string_view text) override {
        std::fflush(stdout);
        std::fwrite(text.data(), 1, text.size(), stderr);
    }
    void Flush() override { std::fflush(stdout); }
};

}  // namespace velk

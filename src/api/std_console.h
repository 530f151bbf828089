// The process's standard output and standard error.
#pragma once

#include <cstdio>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

#include "core/console.h"

namespace velk {

class StdConsole : public Console {
public:
    StdConsole() {
#ifdef _WIN32
        // The streams carry the bytes as written: no CR is put before a LF.
        _setmode(_fileno(stdout), _O_BINARY);
        _setmode(_fileno(stderr), _O_BINARY);
#endif
        std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
#ifdef _WIN32
        errIsTerminal_ = _isatty(_fileno(stderr)) != 0;
#else
        errIsTerminal_ = isatty(STDERR_FILENO) != 0;
#endif
    }
    void Out(std::string_view text) override {
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) outFailed_ = true;
    }
    void Err(std::string_view text) override {
        Flush();
        std::fwrite(text.data(), 1, text.size(), stderr);
    }
    bool Flush() override {
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) outFailed_ = true;
        return !outFailed_;
    }
    bool ErrIsTerminal() const override { return errIsTerminal_; }

private:
    bool outFailed_ = false;
    bool errIsTerminal_ = false;
};

}  // namespace velk

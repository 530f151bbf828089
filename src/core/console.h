// Standard output and standard error behind a small interface, so that a run
// can be captured in-process.
#pragma once

#include <string>
#include <string_view>

namespace velk {

class Console {
public:
    virtual ~Console() = default;
    virtual void Out(std::string_view text) = 0;
    virtual void Err(std::string_view text) = 0;
    // Writes out what standard output holds; false once any of its output
    // could not be written (a full disk, a closed pipe).
    virtual bool Flush() { return true; }
    // Whether standard error is a terminal: the progress text ("Reading
    // line ...\r") is meant for one, and an editor that merges both streams
    // would find it inside its reports.
    virtual bool ErrIsTerminal() const { return false; }
};

// Collects both streams in memory (tests, fuzzing).
class StringConsole : public Console {
public:
    void Out(std::string_view text) override { out.append(text); }
    void Err(std::string_view text) override { err.append(text); }
    std::string out, err;
};

}  // namespace velk

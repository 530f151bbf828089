// A buffered output stream over a file or the console, with printf-style
// formatting. Write errors are remembered and reported when it is closed.
#pragma once

#include <cstdarg>
#include <memory>
#include <string>
#include <string_view>

#include "core/console.h"
#include "core/file_system.h"

namespace velk {

class OutStream {
public:
    OutStream(std::unique_ptr<OutputFile> file, std::string name);
    explicit OutStream(Console& console);  // standard output
    ~OutStream();

    void Write(std::string_view text);
    void Put(char c) { buffer_.push_back(c); if (buffer_.size() >= kFlushAt || console_) Drain(); }
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void VPrintf(const char* format, va_list args);
    // Writes what is buffered and closes the file; false when any write failed.
    bool Close();
    bool IsConsole() const { return console_ != nullptr; }
    const std::string& Name() const { return name_; }

private:
    static constexpr size_t kFlushAt = 1 << 16;
    void Drain();
    std::unique_ptr<OutputFile> file_;
    Console* console_ = nullptr;
    std::string name_;
    std::string buffer_;
    bool failed_ = false;
    bool closed_ = false;
};

// snprintf into a std::string (appends).
void VAppendF(std::string& out, const char* format, va_list args);
void AppendF(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace velk

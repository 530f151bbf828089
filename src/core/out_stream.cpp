#include "core/out_stream.h"

#include <cstdio>

namespace velk {

OutStream::OutStream(std::unique_ptr<OutputFile> file, std::string name)
    : file_(std::move(file)), name_(std::move(name)) {
    buffer_.reserve(kFlushAt + 4096);
}

OutStream::OutStream(Console& console) : console_(&console), name_("-") {}

// A stream dropped without Close (a run unwinding) discards its file, so
// that no half-written file takes the target's name.
OutStream::~OutStream() = default;

void OutStream::Write(std::string_view text) {
    if (console_) {
        // Standard output keeps the order of everything printed on it.
        if (!closed_) console_->Out(text);
        return;
    }
    buffer_.append(text);
    if (buffer_.size() >= kFlushAt) Drain();
}

void OutStream::VPrintf(const char* format, va_list args) {
    if (console_) {
        std::string text;
        VAppendF(text, format, args);
        Write(text);
        return;
    }
    VAppendF(buffer_, format, args);
    if (buffer_.size() >= kFlushAt) Drain();
}

void OutStream::Printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    VPrintf(format, args);
    va_end(args);
}

void OutStream::Drain() {
    if (buffer_.empty() || closed_) return;
    if (console_) {
        console_->Out(buffer_);
    } else if (file_ && !file_->Write(buffer_.data(), buffer_.size())) {
        failed_ = true;
    }
    buffer_.clear();
}

bool OutStream::Close() {
    if (closed_) return !failed_;
    Drain();
    closed_ = true;
    if (file_ && !file_->Close()) failed_ = true;
    file_.reset();
    return !failed_;
}

void VAppendF(std::string& out, const char* format, va_list args) {
    char local[512];
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(local, sizeof local, format, copy);
    va_end(copy);
    if (n < 0) return;
    if (static_cast<size_t>(n) < sizeof local) {
        out.append(local, static_cast<size_t>(n));
        return;
    }
    size_t old = out.size();
    out.resize(old + static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data() + old, static_cast<size_t>(n) + 1, format, args);
    out.resize(old + static_cast<size_t>(n));
}

void AppendF(std::string& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    VAppendF(out, format, args);
    va_end(args);
}

std::string Format(const char* format, ...) {
    std::string out;
    va_list args;
    va_start(args, format);
    VAppendF(out, format, args);
    va_end(args);
    return out;
}

}  // namespace velk

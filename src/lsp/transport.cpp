#include "lsp/transport.h"

#include <charconv>
#include <cstring>

namespace velk::lsp {

namespace {

bool SameWord(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> Transport::HeaderLine() {
    std::string line;
    for (;;) {
        const int c = std::fgetc(in_);
        if (c == EOF) {
            if (line.empty()) return std::nullopt;
            return line;
        }
        if (c == '\n') break;
        // An overlong line is cut: it is no header of ours anyway.
        if (line.size() < kMaxHeaderLine) line += static_cast<char>(c);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

Transport::Status Transport::Read(std::string& body) {
    std::optional<size_t> length;
    bool bad = false;
    bool any = false;
    for (;;) {
        std::optional<std::string> line = HeaderLine();
        if (!line) return any ? Status::BadHeader : Status::End;
        if (line->empty()) {
            if (!any) continue;  // blank lines between messages
            break;
        }
        any = true;
        const size_t colon = line->find(':');
        if (colon == std::string::npos) continue;
        std::string name = line->substr(0, colon);
        std::string value = line->substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.erase(0, 1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
        if (!SameWord(name, "content-length")) continue;
        size_t n = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
        if (ec != std::errc() || end != value.data() + value.size() || n > kMaxBody) bad = true;
        else length = n;
    }
    if (bad || !length) return Status::BadHeader;
    body.resize(*length);
    const size_t got = *length == 0 ? 0 : std::fread(body.data(), 1, *length, in_);
    if (got != *length) return Status::End;
    return Status::Message;
}

void Transport::Write(const std::string& body) {
    std::fprintf(out_, "Content-Length: %zu\r\n\r\n", body.size());
    std::fwrite(body.data(), 1, body.size(), out_);
    std::fflush(out_);
}

}  // namespace velk::lsp

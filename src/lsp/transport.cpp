#include "lsp/transport.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace velk::lsp {

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool SameWord(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

// Where the last "Content-Length:" (in any case) starts in a line, or npos.
size_t HeaderStart(const std::string& line) {
    static constexpr char kName[] = "content-length:";
    constexpr size_t n = sizeof kName - 1;
    for (size_t at = line.size() >= n ? line.size() - n + 1 : 0; at-- > 0;) {
        size_t i = 0;
        while (i < n && Lower(line[at + i]) == kName[i]) ++i;
        if (i == n) return at;
    }
    return std::string::npos;
}

constexpr size_t kReadBlock = size_t{1} << 20;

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
        // Of an overlong line only the end is kept: it is no header of ours,
        // but after a lost body the next header stands there.
        line += static_cast<char>(c);
        if (line.size() == 2 * kMaxHeaderLine) line.erase(0, kMaxHeaderLine);
    }
    if (line.size() > kMaxHeaderLine) line.erase(0, line.size() - kMaxHeaderLine);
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
        // After a header without a usable length the body that followed is
        // read as header lines; the next message's header then stands at
        // the end of the body's last line. Taking it from there finds the
        // next message again.
        if (const size_t at = HeaderStart(*line); at != 0 && at != std::string::npos) line->erase(0, at);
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
    // The body grows as it arrives: a length announced is no reason to
    // hold that much memory before the bytes are there.
    body.clear();
    while (body.size() < *length) {
        const size_t have = body.size();
        const size_t block = std::min(*length - have, kReadBlock);
        body.resize(have + block);
        const size_t got = std::fread(body.data() + have, 1, block, in_);
        body.resize(have + got);
        if (got < block) return Status::End;
    }
    return Status::Message;
}

void Transport::Write(const std::string& body) {
    std::fprintf(out_, "Content-Length: %zu\r\n\r\n", body.size());
    std::fwrite(body.data(), 1, body.size(), out_);
    std::fflush(out_);
}

}  // namespace velk::lsp

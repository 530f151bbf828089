// JSON-RPC messages framed by a Content-Length header, as the Language
// Server Protocol carries them over standard input and output.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

namespace velk::lsp {

class Transport {
public:
    Transport(std::FILE* in, std::FILE* out) : in_(in), out_(out) {}

    enum class Status { Message, BadHeader, End };
    // Reads the next message's body. BadHeader: the header had no usable
    // Content-Length (its body, if any, cannot be found and is skipped up to
    // the next header); End: the input has ended.
    Status Read(std::string& body);
    void Write(const std::string& body);

    static constexpr size_t kMaxBody = size_t{256} << 20;
    static constexpr size_t kMaxHeaderLine = 4096;

private:
    // One header line without its CR LF; nothing at the end of the input.
    std::optional<std::string> HeaderLine();

    std::FILE* in_;
    std::FILE* out_;
};

}  // namespace velk::lsp

// The Content-Length framing over a stream: messages one after another,
// headers it cannot use, a body it must find again after them, and a length
// announced that never arrives.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdio>
#include <string>
#include <vector>

#include "lsp/transport.h"

namespace velk::lsp {
namespace {

// What Read gives for the stream, message by message, up to its end: the
// body of each message, "<bad>" for a header without a usable length.
std::vector<std::string> Frames(const std::string& stream) {
    std::FILE* in = std::tmpfile();
    std::fwrite(stream.data(), 1, stream.size(), in);
    std::rewind(in);
    Transport transport(in, nullptr);
    std::vector<std::string> frames;
    std::string body;
    for (Transport::Status status; (status = transport.Read(body)) != Transport::Status::End;)
        frames.push_back(status == Transport::Status::Message ? body : "<bad>");
    std::fclose(in);
    return frames;
}

std::string Framed(const std::string& body) { return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body; }

TEST(Transport, FindsEveryMessageAgainAfterAHeaderItCannotUse) {
    const std::string request = R"({"jsonrpc":"2.0","id":1,"method":"shutdown"})";
    const std::string large = "[\"" + std::string(10000, 'x') + "\"]";
    struct Case {
        const char* name;
        std::string stream;
        std::vector<std::string> frames;
    };
    for (const Case& c : {
             Case{"two messages", Framed("{}") + Framed(request), {"{}", request}},
             Case{"other headers, any case, blank lines between",
                  "\r\ncontent-LENGTH:  2 \r\nContent-Type: application/vscode-jsonrpc\r\n\r\n{}\r\n" + Framed("[]"), {"{}", "[]"}},
             Case{"a length that is no number", "Content-Length: two\r\n\r\n{}" + Framed(request), {"<bad>", request}},
             Case{"a length too large", "Content-Length: 999999999999\r\n\r\n{}" + Framed(request), {"<bad>", request}},
             Case{"no length", "Content-Type: x\r\n\r\n{}" + Framed(request) + Framed("[]"), {"<bad>", request, "[]"}},
             Case{"a lost body longer than a header line", "Content-Length: -1\r\n\r\n" + large + Framed(request),
                  {"<bad>", request}},
             Case{"a lost body of several lines", "Content-Length: x\r\n\r\n{\n\"a\": 1}" + Framed(request),
                  {"<bad>", request}},
             Case{"a body cut short", Framed(request).substr(0, 30), {}},
             Case{"a header without its end", "Content-Length: 2", {"<bad>"}},
         }) {
        EXPECT_EQ(Frames(c.stream), c.frames) << c.name;
    }
}

long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST(Transport, HoldsOnlyWhatHasArrived) {
    // The largest length it takes, and ten bytes of it.
    const long before = PeakKilobytes();
    EXPECT_TRUE(Frames("Content-Length: " + std::to_string(Transport::kMaxBody) + "\r\n\r\n0123456789").empty());
    EXPECT_LT(PeakKilobytes() - before, 64 * 1024);
}

}  // namespace
}  // namespace velk::lsp

// The server in-process against what could block it or make its work and
// memory grow faster than its input: files that are no regular files,
// many open documents, long structures, names set on many lines.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>

#include "lsp/server.h"
#include "lsp/uri.h"

namespace velk::lsp {
namespace {

class Session : public testing::Test {
protected:
    void SetUp() override {
        Handle(Json::MakeObject().Set("jsonrpc", "2.0").Set("id", 0).Set("method", "initialize").Set("params",
            Json::MakeObject().Set("initializationOptions", Json::MakeObject().Set("arguments", Json(Json::Array{Json("-x")})))));
    }
    std::vector<Json> Handle(const Json& message) { return server_.HandleText(message.Dump()); }
    std::vector<Json> Open(const std::string& path, const std::string& text) {
        return Handle(Json::MakeObject().Set("jsonrpc", "2.0").Set("method", "textDocument/didOpen").Set("params",
            Json::MakeObject().Set("textDocument", Json::MakeObject().Set("uri", UriFromPath(path)).Set("version", 1).Set("text", text))));
    }
    Json Request(const std::string& method, const std::string& path, int line = 0, int character = 0) {
        Json params = Json::MakeObject().Set("textDocument", Json::MakeObject().Set("uri", UriFromPath(path)));
        params.Set("position", Json::MakeObject().Set("line", line).Set("character", character));
        std::vector<Json> out = Handle(Json::MakeObject().Set("jsonrpc", "2.0").Set("id", ++id_).Set("method", method).Set("params", params));
        EXPECT_EQ(out.size(), 1u) << method;
        const Json* result = out.empty() ? nullptr : out.front().Get("result");
        EXPECT_TRUE(result) << method;
        return result ? *result : Json();
    }
    static double Seconds(std::chrono::steady_clock::time_point since) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
    }

    Server server_;
    int id_ = 0;
};

// A FIFO without a writer: opening it to read waits until a writer comes.
class Fifo {
public:
    Fifo() : dir_(std::filesystem::temp_directory_path() / ("velk-lsp-fifo-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(dir_);
        path_ = (dir_ / "pipe.asm").string();
        ::mkfifo(path_.c_str(), 0600);
    }
    ~Fifo() { std::filesystem::remove_all(dir_); }
    const std::string& path() const { return path_; }
    // Lets a reader that waits go on (it reads an empty file).
    void Release() const {
        const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    }

private:
    std::filesystem::path dir_;
    std::string path_;
};

TEST_F(Session, AFifoOrADeviceIsNeverReadFromTheDisk) {
    const Fifo fifo;
    const std::string main = "/nonexistent-velk-lsp/main.asm";
    // What names the FIFO: an include in an open document, and requests on
    // the FIFO itself (whose text is read from the disk, as it is not open).
    const std::vector<std::function<void()>> steps = {
        [&] { Open(main, "\tinclude \"" + fifo.path() + "\"\n\tinclude \"/dev/zero\"\n"); },
        [&] { Request("textDocument/completion", fifo.path()); },
        [&] { Request("textDocument/definition", fifo.path()); },
        [&] { Request("textDocument/references", fifo.path()); },
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        std::future<void> done = std::async(std::launch::async, steps[i]);
        const bool finished = done.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        EXPECT_TRUE(finished) << "step " << i << " waits on the FIFO";
        while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) fifo.Release();
    }
    // Both includes are missing files to the editor's run.
    Json hover = Request("textDocument/hover", main, 0, 12);
    EXPECT_TRUE(hover.IsNull()) << hover.Dump();
}

long PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

TEST_F(Session, ManyOpenDocumentsCostTheirSizeOnce) {
    // 150 documents of 200 KB: 30 MB of text. Each a main file of its own,
    // so 150 runs; were the texts open at its start copied into each run,
    // 2.3 GB.
    std::string text;
    while (text.size() < 200'000) text += "; a comment line of the length of many source lines\n";
    text += "\tfoo\n";
    const long before = PeakMegabytes();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 150; ++i) {
        const std::string path = "/nonexistent-velk-lsp/d" + std::to_string(i) + ".asm";
        const std::vector<Json> out = Open(path, text);
        ASSERT_FALSE(out.empty());
    }
    EXPECT_LT(PeakMegabytes() - before, 800);
    EXPECT_LT(Seconds(start), 60.0);
}

TEST_F(Session, ALongStructureIsOutlinedInLinearTime) {
    const int members = 10000;
    std::string text = "\tstruct big\n";
    for (int i = 0; i < members; ++i) text += "\tdw m" + std::to_string(i) + "\n";
    text += "\tend struct\nafter:\tnop\n";
    const std::string path = "/nonexistent-velk-lsp/s.asm";
    Open(path, text);
    const auto start = std::chrono::steady_clock::now();
    Json symbols;
    {
        std::vector<Json> out = Handle(Json::MakeObject().Set("jsonrpc", "2.0").Set("id", 99).Set("method", "textDocument/documentSymbol").Set("params",
            Json::MakeObject().Set("textDocument", Json::MakeObject().Set("uri", UriFromPath(path)))));
        ASSERT_EQ(out.size(), 1u);
        symbols = *out.front().Get("result");
    }
    // A copy of all members per member took minutes.
    EXPECT_LT(Seconds(start), 10.0);
    ASSERT_EQ(symbols.AsArray().size(), 2u) << symbols.Dump().substr(0, 500);
    EXPECT_EQ(symbols.AsArray()[0].GetString("name"), "big");
    EXPECT_EQ(symbols.AsArray()[1].GetString("name"), "after");
    const Json* children = symbols.AsArray()[0].Get("children");
    ASSERT_TRUE(children);
    ASSERT_EQ(children->AsArray().size(), static_cast<size_t>(members));
    EXPECT_EQ(children->AsArray()[0].GetString("name"), "m0");
    std::string last = "m";
    last += std::to_string(members - 1);
    EXPECT_EQ(children->AsArray()[members - 1].GetString("name"), last);
}

TEST_F(Session, ANameSetOnManyLinesIsRecordedInLinearTime) {
    const int lines = 200000;
    std::string text;
    for (int i = 0; i < lines; ++i) text += "x\tset " + std::to_string(i % 100) + "\n";
    text += "\tdw x\n";
    const std::string path = "/nonexistent-velk-lsp/v.asm";
    const auto start = std::chrono::steady_clock::now();
    Open(path, text);
    // A search through the sites so far at each definition took a minute.
    EXPECT_LT(Seconds(start), 20.0);
    const Json hover = Request("textDocument/hover", path, lines, 5);
    ASSERT_TRUE(hover.IsObject());
    EXPECT_NE(hover.Get("contents")->GetString("value")->find("defined at /nonexistent-velk-lsp/v.asm:1 (and 199999 more)"),
              std::string::npos)
        << hover.Dump();
}

TEST_F(Session, ALongLineBeyondAsciiIsTokenisedInLinearTime) {
    // 200,000 numbers on one line that also holds an "é": its columns
    // counted in UTF-16 units from the line's start for each token took
    // minutes.
    std::string text = "\tdb \"\xC3\xA9\"";
    for (int i = 0; i < 200000; ++i) text += ",1";
    text += " ; \xC3\xA9\n";
    const std::string path = "/nonexistent-velk-lsp/long.asm";
    Open(path, text);
    const auto start = std::chrono::steady_clock::now();
    std::vector<Json> out = Handle(Json::MakeObject().Set("jsonrpc", "2.0").Set("id", 99).Set("method", "textDocument/semanticTokens/full").Set("params",
        Json::MakeObject().Set("textDocument", Json::MakeObject().Set("uri", UriFromPath(path)))));
    EXPECT_LT(Seconds(start), 10.0);
    ASSERT_EQ(out.size(), 1u);
    const std::optional<Json> tokens = ParseJson(out.front().Get("result")->Dump());
    ASSERT_TRUE(tokens);
    const Json::Array& data = tokens->Get("data")->AsArray();
    // db, the string, the numbers, the comment; the last is the comment, at
    // the unit after the 4 + 3 + 400,000 + 1 before it.
    ASSERT_EQ(data.size(), 5u * (2 + 200000 + 1));
    int start_of_last = 0;
    for (size_t i = 0; i < data.size(); i += 5) start_of_last = (data[i].AsNumber() != 0 ? 0 : start_of_last) + static_cast<int>(data[i + 1].AsNumber());
    EXPECT_EQ(start_of_last, 4 + 3 + 400000 + 1);
}

TEST_F(Session, ARunawayExpansionIsPublishedOnceAndShownInShort) {
    // Each macro invokes the one before it four times: 4^10 lines, each an
    // error, from 300 bytes of text.
    std::string text = "m0\tmacro\n\tnop\n\tfoo\n\tendm\n";
    for (int i = 1; i <= 10; ++i) {
        const std::string inner = "\tm" + std::to_string(i - 1) + "\n";
        text += 'm';
        text += std::to_string(i) + "\tmacro\n" + inner + inner + inner + inner + "\tendm\n";
    }
    text += "\tm10\n";
    const int invoking = 64;  // the last line, from 0
    const std::string path = "/nonexistent-velk-lsp/r.asm";
    const long before = PeakMegabytes();
    const std::vector<Json> out = Open(path, text);
    // A record for each line expanded took a gigabyte.
    EXPECT_LT(PeakMegabytes() - before, 400);
    ASSERT_EQ(out.size(), 1u);
    const Json& diagnostics = *out[0].Get("params")->Get("diagnostics");
    // Each of its two errors once, at the invoking line.
    ASSERT_EQ(diagnostics.AsArray().size(), 2u) << diagnostics.Dump().substr(0, 1000);
    EXPECT_EQ(diagnostics.AsArray()[0].GetString("message"), "Invalid mnemonic (in macro m0)");
    EXPECT_EQ(diagnostics.AsArray()[1].GetString("message"), "Overwriting previously used memory location (in macro m0)");
    for (const Json& d : diagnostics.AsArray()) EXPECT_EQ(d.Get("range")->Get("start")->GetInt("line"), invoking);

    const Json hover = Request("textDocument/hover", path, invoking, 0);
    ASSERT_TRUE(hover.IsObject());
    const std::string shown = *hover.Get("contents")->GetString("value");
    // The first hundred lines of the expansion, then a mark that it goes on.
    EXPECT_EQ(shown.rfind("```\n>     \tm9\n", 0), 0u) << shown.substr(0, 200);
    EXPECT_NE(shown.find("\n> 0000 : 00  [ 4]    \tnop\n>     \tfoo\n"), std::string::npos) << shown.substr(0, 400);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 1 + 100 + 1) << shown.substr(0, 200);
    EXPECT_EQ(shown.substr(shown.size() - 10), "\n> ...\n```") << shown.substr(shown.size() - 200);
}

}  // namespace
}  // namespace velk::lsp

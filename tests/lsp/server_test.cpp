// The server in-process: editing texts by UTF-16 positions, reading source
// lines, choosing main files among open documents, and surviving any
// message.
#include <gtest/gtest.h>

#include <random>

#include "lsp/server.h"
#include "lsp/source_words.h"
#include "lsp/text_position.h"
#include "lsp/uri.h"

namespace velk::lsp {
namespace {

TEST(TextPosition, EditsCountUtf16Units) {
    struct Case {
        const char* text;
        int sl, sc, el, ec;
        const char* replacement;
        const char* expected;
    };
    for (const Case& c : {
             Case{"ab\ncd\n", 1, 1, 1, 2, "X", "ab\ncX\n"},
             Case{"ab\ncd\n", 0, 1, 1, 1, "", "ad\n"},
             Case{"\xC3\xA9x\n", 0, 1, 0, 2, "y", "\xC3\xA9y\n"},               // é is one unit
             Case{"\xF0\x9F\x98\x80x", 0, 2, 0, 3, "", "\xF0\x9F\x98\x80"},     // an emoji is two
             Case{"ab", 0, 10, 0, 20, "!", "ab!"},                              // past the line's end
             Case{"ab\n", 5, 0, 5, 0, "z", "ab\nz"},                            // past the last line
             Case{"ab\r\ncd", 0, 2, 1, 0, "", "abcd"},
         }) {
        std::string text = c.text;
        ReplaceRange(text, c.sl, c.sc, c.el, c.ec, c.replacement);
        EXPECT_EQ(text, c.expected) << c.text;
    }
    EXPECT_EQ(Utf16Length("\xF0\x9F\x98\x80" "a", 5), 3);
    EXPECT_EQ(ByteColumn("\xC3\xA9" "a", 1), 2u);
    EXPECT_EQ(ByteColumn("\xF0\x9F\x98\x80" "a", 1), 0u);  // never inside a character
}

TEST(SourceWords, ReadLinesAsTheScannerDoes) {
    auto word = [](std::string_view line, size_t column) {
        std::optional<Word> w = WordAt(line, column);
        return w ? std::string(w->text) : std::string("<none>");
    };
    EXPECT_EQ(word("\tld a,(ix+len)", 11), "len");
    EXPECT_EQ(word("\tld a,(ix+len)", 13), "len");  // just after the name
    EXPECT_EQ(word("\tld a,(ix+len)", 14), "<none>");
    EXPECT_EQ(word("\tld a,5", 6), "<none>");
    EXPECT_EQ(word("\tjp l1", 6), "l1");
    EXPECT_EQ(CommentStart("\tdb \";\" ; x"), 8u);
    EXPECT_EQ(CommentStart("\tex af,af' ; x"), 11u);
    EXPECT_EQ(CommentStart("* all comment"), 0u);
    StatementParts p = SplitStatement("loop:\tdjnz loop ; again");
    ASSERT_TRUE(p.label && p.mnemonic);
    EXPECT_EQ(p.label->text, "loop");
    EXPECT_EQ(p.mnemonic->text, "djnz");
    EXPECT_EQ(p.operands, 11u);
    EXPECT_EQ(SplitStatement("\tnop").operands, std::string_view::npos);
    ASSERT_TRUE(IncludeName("\tINCLUDE \"a b.asm\"", true));
    EXPECT_EQ(IncludeName("\tINCLUDE \"a b.asm\"", true)->text, "a b.asm");
    EXPECT_FALSE(IncludeName("\tINCLUDE \"a.asm\"", false));
    EXPECT_FALSE(IncludeName("\tdb \"include\"", false));
}

TEST(Uri, RoundTrips) {
    EXPECT_EQ(PathFromUri("file:///a%20b/c%23.asm"), "/a b/c#.asm");
    EXPECT_EQ(PathFromUri("file://localhost/x"), "/x");
    EXPECT_FALSE(PathFromUri("http://x/y"));
    EXPECT_FALSE(PathFromUri("file:///bad%2"));
    EXPECT_FALSE(PathFromUri("file:///nul%00"));
    EXPECT_EQ(UriFromPath("/a b/c#.asm"), "file:///a%20b/c%23.asm");
    EXPECT_EQ(PathFromUri(UriFromPath("/d\xC3\xA9j\xC3\xA0/x.asm")), "/d\xC3\xA9j\xC3\xA0/x.asm");
}

class InProcess : public testing::Test {
protected:
    std::vector<Json> Send(const std::string& body) { return server_.HandleText(body); }
    std::vector<Json> Notify(const std::string& method, Json params) {
        return server_.Handle(Json::MakeObject().Set("jsonrpc", "2.0").Set("method", method).Set("params", std::move(params)));
    }
    Json Request(const std::string& method, Json params) {
        std::vector<Json> out = server_.Handle(
            Json::MakeObject().Set("jsonrpc", "2.0").Set("id", ++id_).Set("method", method).Set("params", std::move(params)));
        EXPECT_EQ(out.size(), 1u);
        return out.empty() ? Json() : out.front();
    }
    std::vector<Json> Open(const std::string& path, const std::string& text) {
        return Notify("textDocument/didOpen",
                      Json::MakeObject().Set("textDocument", Json::MakeObject().Set("uri", UriFromPath(path)).Set("version", 1).Set("text", text)));
    }
    // The diagnostics that `out` publishes for `path` (null when none is published).
    static Json DiagnosticsFor(const std::vector<Json>& out, const std::string& path) {
        for (const Json& m : out)
            if (m.GetString("method") == "textDocument/publishDiagnostics" && m.Get("params")->GetString("uri") == UriFromPath(path))
                return *m.Get("params")->Get("diagnostics");
        return Json();
    }
    void SetUp() override { Request("initialize", Json::MakeObject().Set("rootUri", "file:///nonexistent-velk-lsp")); }

    Server server_;
    int id_ = 0;
};

TEST_F(InProcess, AnIncludedDocumentIsAssembledThroughItsMainFile) {
    const std::string main = "/nonexistent-velk-lsp/main.asm", inc = "/nonexistent-velk-lsp/inc.asm";
    // Alone, the include's label is undefined.
    std::vector<Json> out = Open(inc, "\tjp there\n");
    ASSERT_EQ(DiagnosticsFor(out, inc).AsArray().size(), 1u);
    EXPECT_EQ(DiagnosticsFor(out, inc).AsArray()[0].GetString("message"), "Undefined label there");
    // Opened with the main file that defines it, it is clean.
    out = Open(main, "\tinclude \"inc.asm\"\nthere:\tnop\n");
    EXPECT_EQ(DiagnosticsFor(out, inc), Json(Json::Array{}));
    EXPECT_EQ(DiagnosticsFor(out, main), Json(Json::Array{}));
    // Without the main file it stands alone again.
    out = Notify("textDocument/didClose", Json::MakeObject().Set("textDocument", Json::MakeObject().Set("uri", UriFromPath(main))));
    EXPECT_EQ(DiagnosticsFor(out, inc).AsArray().size(), 1u);
}

TEST_F(InProcess, AnIncludeOpenedAfterItsMainFileIsFound) {
    const std::string main = "/nonexistent-velk-lsp/m.asm", inc = "/nonexistent-velk-lsp/later.asm";
    std::vector<Json> out = Open(main, "\tinclude \"later.asm\"\n\tjp there\n");
    ASSERT_EQ(DiagnosticsFor(out, main).AsArray().size(), 2u) << DiagnosticsFor(out, main).Dump();
    // The main file is assembled again with the file it looked for.
    out = Open(inc, "there:\tnop\n");
    EXPECT_EQ(DiagnosticsFor(out, main), Json(Json::Array{})) << DiagnosticsFor(out, main).Dump();
    const Json r = Request("textDocument/definition",
                           Json::MakeObject()
                               .Set("textDocument", Json::MakeObject().Set("uri", UriFromPath(main)))
                               .Set("position", Json::MakeObject().Set("line", 1).Set("character", 5)));
    ASSERT_TRUE(r.Get("result") && r.Get("result")->IsArray()) << r.Dump();
    EXPECT_EQ(r.Get("result")->AsArray()[0].GetString("uri"), UriFromPath(inc));
}

TEST_F(InProcess, RequestsOnStaleOrMissingPlacesAnswerNull) {
    const std::string path = "/nonexistent-velk-lsp/p.asm";
    Open(path, "\tnop\n");
    for (const char* method : {"textDocument/hover", "textDocument/definition"}) {
        Json r = Request(method, Json::MakeObject()
                                     .Set("textDocument", Json::MakeObject().Set("uri", UriFromPath(path)))
                                     .Set("position", Json::MakeObject().Set("line", 4000).Set("character", 99)));
        EXPECT_TRUE(r.Get("result") && r.Get("result")->IsNull()) << method << r.Dump();
        r = Request(method, Json::MakeObject()
                                .Set("textDocument", Json::MakeObject().Set("uri", "file:///never/opened.asm"))
                                .Set("position", Json::MakeObject().Set("line", 0).Set("character", 0)));
        EXPECT_TRUE(r.Get("result") && r.Get("result")->IsNull()) << method << r.Dump();
    }
    Json r = Request("textDocument/hover", Json::MakeObject().Set("textDocument", Json::MakeObject().Set("uri", UriFromPath(path))));
    EXPECT_EQ(r.Get("error")->GetInt("code"), Server::kInvalidParams);
}

TEST_F(InProcess, ANameIsFoundFromJustAfterItAndNeverInAComment) {
    const std::string path = "/nonexistent-velk-lsp/n.asm";
    Open(path, "there:\tnop\n\tjp there\n\tjp there ; there\n");
    auto definitionLine = [&](int line, int character) {
        const Json r = Request("textDocument/definition",
                               Json::MakeObject()
                                   .Set("textDocument", Json::MakeObject().Set("uri", UriFromPath(path)))
                                   .Set("position", Json::MakeObject().Set("line", line).Set("character", character)));
        const Json* result = r.Get("result");
        if (!result || !result->IsArray() || result->AsArray().empty()) return -1;
        return result->AsArray()[0].Get("range")->Get("start")->GetInt("line").value_or(-1);
    };
    EXPECT_EQ(definitionLine(1, 6), 0);   // inside the name
    EXPECT_EQ(definitionLine(1, 9), 0);   // the end of the line, just after it
    EXPECT_EQ(definitionLine(1, 99), 0);  // past the line's end
    EXPECT_EQ(definitionLine(2, 9), 0);
    EXPECT_EQ(definitionLine(2, 10), -1);  // on the ';'
    EXPECT_EQ(definitionLine(2, 14), -1);  // the name in the comment
    EXPECT_EQ(definitionLine(2, 99), -1);
}

TEST_F(InProcess, PositionsAtTheEndOfTheIntRangeAreAnswered) {
    const std::string path = "/nonexistent-velk-lsp/far.asm";
    Open(path, "\tnop\n");
    for (const char* method : {"textDocument/hover", "textDocument/definition", "textDocument/references", "textDocument/completion"}) {
        for (const int line : {2147483647, 2147483646, 0}) {
            const Json r = Request(method, Json::MakeObject()
                                               .Set("textDocument", Json::MakeObject().Set("uri", UriFromPath(path)))
                                               .Set("position", Json::MakeObject().Set("line", line).Set("character", 2147483647)));
            EXPECT_TRUE(r.Get("result")) << method << " " << line << r.Dump();
        }
    }
}

TEST_F(InProcess, AnyBytesGetAnAnswerOrNothing) {
    std::mt19937 random(1234);
    const std::string pieces[] = {"{", "}", "[", "]", "\"jsonrpc\"", ":", "\"2.0\"", ",", "\"id\"", "1", "\"method\"",
                                  "\"textDocument/didChange\"", "\"params\"", "null", "\"\\u", "\xFF", "-", "1e999"};
    for (int i = 0; i < 2000; ++i) {
        std::string body;
        const int n = static_cast<int>(random() % 12);
        for (int k = 0; k < n; ++k) body += pieces[random() % (sizeof pieces / sizeof pieces[0])];
        for (const Json& reply : Send(body)) {
            ASSERT_TRUE(reply.Get("error") || reply.Get("result")) << body;
            EXPECT_TRUE(ParseJson(reply.Dump())) << body;
        }
    }
    EXPECT_FALSE(server_.Exited());
    EXPECT_EQ(Send("{\"jsonrpc\":\"2.0\",\"method\":\"exit\"}").size(), 0u);
    EXPECT_TRUE(server_.Exited());
    EXPECT_EQ(server_.ExitCode(), 1);
}

TEST_F(InProcess, EditsOfAnySizeAndPlaceKeepTheServerWhole) {
    const std::string path = "/nonexistent-velk-lsp/e.asm";
    Open(path, "\tnop\n");
    std::mt19937 random(99);
    const char* texts[] = {"", "\n", "\tld a,(ix+5)\n", "x\tmacro\n\tx\n\tendm\n\tx\n", "\xC3\xA9\t\"", "\tinclude \"e.asm\"\n"};
    for (int i = 0; i < 300; ++i) {
        auto pos = [&] { return Json::MakeObject().Set("line", static_cast<int>(random() % 8)).Set("character", static_cast<int>(random() % 30)); };
        Json change = Json::MakeObject().Set("range", Json::MakeObject().Set("start", pos()).Set("end", pos())).Set("text", texts[random() % 6]);
        std::vector<Json> out = Notify("textDocument/didChange",
                                       Json::MakeObject()
                                           .Set("textDocument", Json::MakeObject().Set("uri", UriFromPath(path)).Set("version", i + 2))
                                           .Set("contentChanges", Json(Json::Array{change})));
        ASSERT_TRUE(DiagnosticsFor(out, path).IsArray());
        Json hover = Request("textDocument/hover", Json::MakeObject()
                                                       .Set("textDocument", Json::MakeObject().Set("uri", UriFromPath(path)))
                                                       .Set("position", pos()));
        ASSERT_TRUE(hover.Get("result"));
        Json completion = Request("textDocument/completion", Json::MakeObject()
                                                                 .Set("textDocument", Json::MakeObject().Set("uri", UriFromPath(path)))
                                                                 .Set("position", pos()));
        ASSERT_TRUE(completion.Get("result"));
    }
}

}  // namespace
}  // namespace velk::lsp

// libFuzzer entry for velk-lsp's server in-process: one input is one
// session. The server is initialized first; the input, cut at its NUL bytes,
// is then a sequence of steps, each piece's first byte choosing the step and
// the bytes after it its parameters and its text. The session ends with
// shutdown and exit unless a step ended it before.
//
// Byte 0 of the input: the initial arguments (kArguments[b % size]).
// Steps (first byte % kSteps; d: a document byte, p: a position byte):
//   0 didOpen d text          1 didChange d, the whole text
//   2 didChange d t p p p p text (a range; with a second change at the
//     same range when t is odd)
//   3 hover d p p   4 definition d p p   5 references d p p (declarations
//     when the document byte is odd)   6 completion d p p
//   7 documentSymbol d   8 didClose d   9 didSave d
//  10 the text as a message body, as it came
//  11 didChangeConfiguration: the text, blank separated, as arguments
//  12 shutdown   13 exit   14 initialize once more   15 an unknown method
//  16 the text as a byte stream through the Content-Length framing
// A first byte from 0xF0 up chooses a step of the navigation instead
// (17 + (b - 0xF0) % 8):
//  17 prepareRename d p p   18 rename d p p, the text as the new name
//  19 documentHighlight d p p   20 signatureHelp d p p
//  21 foldingRange d, or semanticTokens/full when d has its top bit set
//  22 inlayHint d p p (lines from the first to the second)
//  23 codeAction d: the diagnostics last published for it
//  24 workspace/symbol, the text as the query; didChangeWatchedFiles d
//     when the text is empty
// A document byte picks one of kDocuments (b % their number), a position
// byte from 1 to 0xE0 stands for the number one less (NUL ends the piece),
// one above it for one of kPositions.
//
// Every request is answered exactly once, under its id, with a result or an
// error (a result wherever its parameters are good); a notification is not
// answered; every message sent out is JSON that reads back; diagnostics and
// answers lie on lines of their document; exit ends the session with 0 after
// shutdown and 1 without. A failed check aborts, which the fuzzer reports
// like a crash.
//
// Build and run (as the JSON entry, fuzz_lsp_json.cpp, shows):
//   cmake --build build/lspfuzz --target velk_lsp_server_fuzz
//   mkdir -p /tmp/lsp-server-new
//   build/lspfuzz/tests/velk_lsp_server_fuzz -dict=tests/fuzz/lsp_server.dict
//         -timeout=2 -rss_limit_mb=2048 -max_len=8192 -jobs=8 -workers=8
//         /tmp/lsp-server-new tests/fuzz/corpus_lsp_server
// velk_lsp_server_replay runs inputs without libFuzzer; the CTest
// fuzz_lsp_server_corpus replays the kept corpus in every build.
// VELK_FUZZ_SHOW=1 prints every message in and out.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "lsp/server.h"
#include "lsp/source_words.h"
#include "lsp/text_position.h"
#include "lsp/transport.h"
#include "lsp/uri.h"

namespace {

using velk::lsp::Json;
using velk::lsp::Server;

// Under a folder that is not on disk: includes find the open documents.
const char* const kDocuments[] = {
    "/velk-lsp-fuzz/a.asm", "/velk-lsp-fuzz/b.asm", "/velk-lsp-fuzz/inc.asm", "/velk-lsp-fuzz/sub/c.asm",
    "/velk-lsp-fuzz/x y%.asm", "/velk-lsp-fuzz-other/d.asm",
};
constexpr size_t kDocumentCount = sizeof kDocuments / sizeof kDocuments[0];

const std::vector<std::vector<std::string>> kArguments = {
    {}, {"-x"}, {"-x0"}, {"-x1"}, {"-x2"}, {"-x3"}, {"-x4"}, {"-x5"}, {"-i"}, {"-x", "-i"}, {"-x4", "-c", "-i"},
};

// Positions past the byte's range: far lines and characters, negative
// ones, numbers that are no int, no number at all.
const Json kPositions[] = {Json(-1),      Json(INT_MIN),    Json(INT_MAX),   Json(INT_MAX - 1),
                           Json(65535),   Json(65536),      Json(1000000),   Json(2147483648.0),
                           Json(1.5),     Json("3"),        Json(),          Json(1e300),
                           Json(-0.0),    Json(true),       Json(0x7FFF),    Json(Json::MakeObject())};
constexpr int kPlainPositions = 0xE0;

constexpr int kSteps = 17;
constexpr uint8_t kNavigation = 0xF0;  // a first byte from here up: a navigation step

[[noreturn]] void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "velk_lsp_server_fuzz: %s\n%s\n", what, detail.c_str());
    std::abort();
}

[[noreturn]] void Fail(const char* what, const Json& context) { Fail(what, context.Dump()); }

class Params {
public:
    explicit Params(std::string_view piece) : s_(piece) {}
    uint8_t Byte() { return p_ < s_.size() ? static_cast<uint8_t>(s_[p_++]) : 0; }
    // A NUL ends the piece, so a position byte b from 1 to kPlainPositions
    // stands for b - 1.
    Json Position() {
        const uint8_t b = Byte();
        if (b <= kPlainPositions) return Json(b == 0 ? 0 : b - 1);
        return kPositions[(b - kPlainPositions - 1) % 16];
    }
    std::string_view Rest() const { return p_ < s_.size() ? s_.substr(p_) : std::string_view(); }

private:
    std::string_view s_;
    size_t p_ = 0;
};

bool GoodPosition(const Json& v) { return v.IsNumber() && v.AsNumber() >= 0 && v.AsNumber() <= INT_MAX && v.AsNumber() == static_cast<int>(v.AsNumber()); }

class Session {
public:
    void Run(std::string_view input) {
        const std::vector<std::string>& arguments = kArguments[input.empty() ? 0 : static_cast<uint8_t>(input[0]) % kArguments.size()];
        Json list = Json::MakeArray();
        for (const std::string& a : arguments) list.Push(a);
        Json init = Json::MakeObject()
                        .Set("processId", Json())
                        .Set("rootUri", "file:///velk-lsp-fuzz")
                        .Set("initializationOptions", Json::MakeObject().Set("arguments", std::move(list)));
        Expect(Request("initialize", std::move(init)), true);
        size_t at = input.empty() ? 0 : 1;
        while (at <= input.size() && !server_.Exited()) {
            size_t end = input.find('\0', at);
            if (end == std::string_view::npos) end = input.size();
            if (end > at) Step(input.substr(at, end - at));
            at = end + 1;
        }
        if (!server_.Exited()) {
            const bool wasShutDown = shutdown_;
            Expect(Request("shutdown", Json()), !wasShutDown);
            shutdown_ = true;
            Notify("exit", Json());
        }
        if (!server_.Exited()) Fail("exit did not end the session", std::string());
        if (server_.ExitCode() != (shutdown_ ? 0 : 1)) Fail("wrong exit code", std::to_string(server_.ExitCode()));
    }

private:
    Json DocumentId(uint8_t d) { return Json::MakeObject().Set("uri", velk::lsp::UriFromPath(kDocuments[d % kDocumentCount])); }

    void Step(std::string_view piece) {
        Params p(piece);
        const uint8_t first = p.Byte();
        const int step = first >= kNavigation ? kSteps + (first - kNavigation) % 8 : first % kSteps;
        switch (step) {
        case 0: {
            const uint8_t d = p.Byte();
            const std::string text = Received(p.Rest());
            Json doc = DocumentId(d).Set("languageId", "velk").Set("version", ++version_).Set("text", text);
            if (!shutdown_) texts_[d % kDocumentCount] = text;
            Published(Notify("textDocument/didOpen", Json::MakeObject().Set("textDocument", std::move(doc))), d);
            return;
        }
        case 1:
        case 2: {
            const uint8_t d = p.Byte();
            Json changes = Json::MakeArray();
            Json change = Json::MakeObject();
            bool twice = false;
            Json range;
            if (step == 2) {
                twice = (p.Byte() & 1) != 0;
                const Json sl = p.Position(), sc = p.Position(), el = p.Position(), ec = p.Position();
                range = Json::MakeObject()
                            .Set("start", Json::MakeObject().Set("line", sl).Set("character", sc))
                            .Set("end", Json::MakeObject().Set("line", el).Set("character", ec));
                change.Set("range", range);
            }
            const std::string text = Received(p.Rest());
            change.Set("text", text);
            changes.Push(change);
            if (twice) changes.Push(change);
            Json doc = DocumentId(d).Set("version", ++version_);
            // The mirror changes first: the diagnostics sent back are of the new text.
            auto it = texts_.find(d % kDocumentCount);
            const bool mirrored = it != texts_.end() && !shutdown_;
            if (mirrored)
                for (int i = 0; i < (twice ? 2 : 1); ++i) Mirror(it->second, range, text);
            std::vector<Json> out = Notify("textDocument/didChange", Json::MakeObject().Set("textDocument", std::move(doc)).Set("contentChanges", std::move(changes)));
            if (mirrored) Published(out, d);
            return;
        }
        case 3:
        case 4:
        case 5:
        case 6: {
            static const char* const kMethods[] = {"textDocument/hover", "textDocument/definition",
                                                   "textDocument/references", "textDocument/completion"};
            const uint8_t d = p.Byte();
            const Json line = p.Position(), character = p.Position();
            Json params = Json::MakeObject()
                              .Set("textDocument", DocumentId(d))
                              .Set("position", Json::MakeObject().Set("line", line).Set("character", character));
            if (step == 5) params.Set("context", Json::MakeObject().Set("includeDeclaration", (d & 1) != 0));
            const Json reply = Request(kMethods[step - 3], std::move(params));
            Expect(reply, !shutdown_ && GoodPosition(line) && GoodPosition(character));
            if (const Json* result = reply.Get("result")) Answer(*result, step, d, line);
            return;
        }
        case 7: {
            const uint8_t d = p.Byte();
            const Json reply = Request("textDocument/documentSymbol", Json::MakeObject().Set("textDocument", DocumentId(d)));
            Expect(reply, !shutdown_);
            if (const Json* result = reply.Get("result")) {
                if (!result->IsArray()) Fail("an outline that is no list", reply);
                auto it = texts_.find(d % kDocumentCount);
                if (it != texts_.end()) {
                    const velk::lsp::LineTable lines(it->second);
                    for (const Json& symbol : result->AsArray()) InsideText(symbol.Get("range"), lines, reply);
                }
            }
            return;
        }
        case 8:
        case 9: {
            const uint8_t d = p.Byte();
            // A closed document is no longer the server's: its text is the disk's.
            if (step == 8 && !shutdown_) texts_.erase(d % kDocumentCount);
            Notify(step == 8 ? "textDocument/didClose" : "textDocument/didSave", Json::MakeObject().Set("textDocument", DocumentId(d)));
            return;
        }
        case 10: Body(std::string(p.Rest())); return;
        case 11: {
            Json list = Json::MakeArray();
            const std::string_view rest = p.Rest();
            for (size_t at = 0, n = 0; at < rest.size() && n < 16; ++n) {
                size_t end = rest.find(' ', at);
                if (end == std::string_view::npos) end = rest.size();
                list.Push(std::string(rest.substr(at, end - at)));
                at = end + 1;
            }
            Notify("workspace/didChangeConfiguration",
                   Json::MakeObject().Set("settings", Json::MakeObject().Set("velk", Json::MakeObject().Set("arguments", std::move(list)))));
            return;
        }
        case 12:
            Expect(Request("shutdown", Json()), !shutdown_);
            shutdown_ = true;
            return;
        case 13: Notify("exit", Json()); return;
        case 14: {
            const Json reply = Request("initialize", Json::MakeObject());
            Expect(reply, false);
            return;
        }
        case 15: {
            const Json reply = Request("textDocument/velkUnknown" + std::string(p.Rest().substr(0, 8)), Json::MakeObject());
            Expect(reply, false);
            return;
        }
        case 16: Stream(p.Rest()); return;
        default: Navigate(step, p); return;
        }
    }

    void Navigate(int step, Params& p) {
        const uint8_t d = p.Byte();
        Json params = Json::MakeObject().Set("textDocument", DocumentId(d));
        if (step == 17 || step == 18 || step == 19 || step == 20) {
            static const char* const kMethods[] = {"textDocument/prepareRename", "textDocument/rename",
                                                   "textDocument/documentHighlight", "textDocument/signatureHelp"};
            const Json line = p.Position(), character = p.Position();
            params.Set("position", Json::MakeObject().Set("line", line).Set("character", character));
            if (step == 18) params.Set("newName", Received(p.Rest()));
            const Json reply = Request(kMethods[step - 17], std::move(params));
            const bool good = !shutdown_ && GoodPosition(line) && GoodPosition(character);
            // A rename may be refused with its reason; the rest answer.
            if (step >= 19) Expect(reply, good);
            else if (!good && reply.Get("result")) Fail("a bad rename succeeded", reply);
            const Json* result = reply.Get("result");
            if (step == 19 && result && !result->IsNull()) {
                if (!result->IsArray()) Fail("highlights that are no list", reply);
                for (const Json& h : result->AsArray()) OnLines(h.Get("range"), d, reply);
            }
            if (step == 18 && result) Edits(*result, reply);
            return;
        }
        if (step == 21) {
            const bool tokens = (d & 0x80) != 0;
            const Json reply = Request(tokens ? "textDocument/semanticTokens/full" : "textDocument/foldingRange", std::move(params));
            Expect(reply, !shutdown_);
            if (const Json* result = reply.Get("result")) tokens ? Tokens(*result, d, reply) : Folds(*result, d, reply);
            return;
        }
        if (step == 22) {
            const Json first = p.Position(), last = p.Position();
            params.Set("range", Json::MakeObject()
                                    .Set("start", Json::MakeObject().Set("line", first).Set("character", 0))
                                    .Set("end", Json::MakeObject().Set("line", last).Set("character", 0)));
            const Json reply = Request("textDocument/inlayHint", std::move(params));
            Expect(reply, !shutdown_ && GoodPosition(first) && GoodPosition(last));
            return;
        }
        if (step == 23) {
            auto published = diagnostics_.find(velk::lsp::UriFromPath(kDocuments[d % kDocumentCount]));
            const Json list = published != diagnostics_.end() ? published->second : Json::MakeArray();
            params.Set("range", Json::MakeObject()
                                    .Set("start", Json::MakeObject().Set("line", 0).Set("character", 0))
                                    .Set("end", Json::MakeObject().Set("line", 0).Set("character", 0)));
            params.Set("context", Json::MakeObject().Set("diagnostics", list));
            const Json reply = Request("textDocument/codeAction", std::move(params));
            Expect(reply, !shutdown_);
            if (const Json* result = reply.Get("result"))
                for (const Json& action : result->AsArray())
                    if (const Json* edit = action.Get("edit")) Edits(*edit, reply);
            return;
        }
        const std::string query = Received(p.Rest());
        if (query.empty()) {
            Json change = Json::MakeObject().Set("uri", DocumentId(d).GetString("uri").value_or("")).Set("type", 2);
            Notify("workspace/didChangeWatchedFiles", Json::MakeObject().Set("changes", Json(Json::Array{change})));
            return;
        }
        Expect(Request("workspace/symbol", Json::MakeObject().Set("query", query)), !shutdown_);
    }

    // A workspace edit's ranges lie on the lines of the documents mirrored.
    // Each edit (a rename's, a "Change to" fix's) replaces one and the same
    // name, a whole word of one line, and no two edits of a file overlap.
    void Edits(const Json& edit, const Json& reply) const {
        const Json* changes = edit.Get("changes");
        if (changes == nullptr || !changes->IsObject()) Fail("an edit without changes", reply);
        std::optional<std::string> replaced;
        for (const auto& [uri, edits] : changes->AsObject()) {
            if (!edits.IsArray()) Fail("edits that are no list", reply);
            const std::string* text = MirrorOf(uri);
            std::set<std::pair<int, int>> starts;  // line, character
            for (const Json& e : edits.AsArray()) {
                if (!e.GetString("newText")) Fail("an edit without its text", reply);
                if (!text) continue;
                const velk::lsp::LineTable lines(*text);
                InsideText(e.Get("range"), lines, reply);
                const Json& start = *e.Get("range")->Get("start");
                const Json& end = *e.Get("range")->Get("end");
                const int line = *start.GetInt("line");
                if (*end.GetInt("line") != line) Fail("an edit over more than one line", reply);
                const std::string_view content = lines.Line(line);
                const size_t from = velk::lsp::ByteColumn(content, *start.GetInt("character"));
                const size_t to = velk::lsp::ByteColumn(content, *end.GetInt("character"));
                const std::string word(content.substr(from, to - from));
                const bool whole = !word.empty() && (from == 0 || !velk::lsp::IsNameCharacter(content[from - 1])) &&
                                   (to == content.size() || !velk::lsp::IsNameCharacter(content[to]));
                if (!whole) Fail("an edit of no whole word", reply);
                for (char c : word)
                    if (!velk::lsp::IsNameCharacter(c)) Fail("an edit of no name", reply);
                if (replaced && *replaced != word) Fail("an edit of another name", reply);
                replaced = word;
                if (!starts.emplace(line, *start.GetInt("character")).second) Fail("two edits at one place", reply);
            }
        }
    }

    // Semantic tokens: five numbers each, on the lines of their document,
    // of a type in the legend.
    void Tokens(const Json& result, uint8_t d, const Json& reply) const {
        const std::optional<Json> read = velk::lsp::ParseJson(result.Dump());
        const Json* data = read ? read->Get("data") : nullptr;
        if (!data || !data->IsArray() || data->AsArray().size() % 5 != 0) Fail("semantic tokens that are no list of fives", reply);
        auto it = texts_.find(d % kDocumentCount);
        if (it == texts_.end()) return;
        const velk::lsp::LineTable lines(it->second);
        int line = 0, start = 0;
        const Json::Array& n = data->AsArray();
        for (size_t i = 0; i < n.size(); i += 5) {
            const int dl = static_cast<int>(n[i].AsNumber()), ds = static_cast<int>(n[i + 1].AsNumber());
            if (dl < 0 || ds < 0 || n[i + 2].AsNumber() <= 0) Fail("a semantic token out of order", reply);
            start = dl ? ds : start + ds;
            line += dl;
            if (line >= lines.Count()) Fail("a semantic token past the last line", reply);
            const std::string_view content = lines.Line(line);
            if (start + n[i + 2].AsNumber() > velk::lsp::Utf16Length(content, content.size())) Fail("a semantic token past its line", reply);
            if (n[i + 3].AsNumber() >= 12) Fail("a semantic token of no type", reply);
        }
    }

    void Folds(const Json& result, uint8_t d, const Json& reply) const {
        if (!result.IsArray()) Fail("folding ranges that are no list", reply);
        auto it = texts_.find(d % kDocumentCount);
        const int count = it == texts_.end() ? INT_MAX : velk::lsp::LineTable(it->second).Count();
        for (const Json& f : result.AsArray()) {
            const std::optional<int> a = f.GetInt("startLine"), b = f.GetInt("endLine");
            if (!a || !b || *a < 0 || *a >= *b || *b >= count) Fail("a folding range off its lines", reply);
        }
    }

    // Applies a change to the mirror of a document's text.
    static void Mirror(std::string& text, const Json& range, const std::string& replacement) {
        if (range.IsNull()) {
            text = replacement;
            return;
        }
        const Json* start = range.Get("start");
        const Json* end = range.Get("end");
        const std::optional<int> sl = start->GetInt("line"), sc = start->GetInt("character");
        const std::optional<int> el = end->GetInt("line"), ec = end->GetInt("character");
        if (sl && sc && el && ec) velk::lsp::ReplaceRange(text, *sl, *sc, *el, *ec, replacement);
    }

    // Every message goes as text, as a client sends it: bytes of the input
    // that are no UTF-8 arrive as U+FFFD.
    std::vector<Json> Send(const Json& message) {
        const std::string body = message.Dump();
        return Deliver(body, server_.HandleText(body));
    }
    // A text as the server receives it.
    static std::string Received(std::string_view text) {
        std::string quoted;
        velk::lsp::AppendJsonString(quoted, text);
        return velk::lsp::ParseJson(quoted)->AsString();
    }
    std::vector<Json> Deliver(const std::string& body, std::vector<Json> out) {
        if (show_) std::fprintf(stderr, ">> %s\n", body.c_str());
        for (const Json& m : out) {
            const std::string text = m.Dump();
            if (show_) std::fprintf(stderr, "<< %s\n", text.c_str());
            if (!velk::lsp::ParseJson(text)) Fail("a message sent out does not read back", text);
            if (m.GetString("jsonrpc") != "2.0") Fail("a message without jsonrpc 2.0", text);
            if (const std::optional<std::string> method = m.GetString("method")) {
                if (*method != "textDocument/publishDiagnostics") Fail("an unexpected notification", text);
                CheckDiagnostics(m);
            }
        }
        return out;
    }

    Json Request(const std::string& method, Json params) {
        const int id = ++id_;
        Json message = Json::MakeObject().Set("jsonrpc", "2.0").Set("id", id).Set("method", method);
        if (!params.IsNull()) message.Set("params", std::move(params));
        return OneResponse(Send(message), Json(id), message);
    }
    std::vector<Json> Notify(const std::string& method, Json params) {
        Json message = Json::MakeObject().Set("jsonrpc", "2.0").Set("method", method);
        if (!params.IsNull()) message.Set("params", std::move(params));
        std::vector<Json> out = Send(message);
        for (const Json& m : out)
            if (!m.Get("method")) Fail("a notification was answered", message);
        return out;
    }

    static Json OneResponse(const std::vector<Json>& out, const Json& id, const Json& request) {
        const Json* found = nullptr;
        for (const Json& m : out) {
            if (m.Get("method")) continue;
            if (found) Fail("two responses to one request", request);
            found = &m;
        }
        if (!found) Fail("a request was not answered", request);
        const Json* answeredId = found->Get("id");
        if (!answeredId || !(*answeredId == id)) Fail("a response under another id", request.Dump() + "\n" + found->Dump());
        if ((found->Get("result") != nullptr) == (found->Get("error") != nullptr)) Fail("a response needs a result or an error", *found);
        if (const Json* error = found->Get("error"))
            if (!error->GetInt("code") || !error->GetString("message")) Fail("an error without code and message", *found);
        return *found;
    }

    // `good`: the request was well formed and the session open, so it must
    // have a result.
    static void Expect(const Json& reply, bool good) {
        if (good != (reply.Get("result") != nullptr)) Fail(good ? "a good request failed" : "a bad request succeeded", reply);
    }

    // A message body as it came: a parse error for what is no JSON, one
    // answer under its id for a request, none for a notification.
    void Body(const std::string& body) {
        const std::optional<Json> message = velk::lsp::ParseJson(body);
        std::vector<Json> out = Deliver(body, server_.HandleText(body));
        size_t responses = 0;
        for (const Json& m : out) responses += m.Get("method") ? 0 : 1;
        if (!message) {
            if (responses != 1 || out.back().Get("error")->GetInt("code") != Server::kParseError) Fail("no parse error", body);
            return;
        }
        const bool wellFormed = message->IsObject() && message->GetString("jsonrpc") == "2.0" && message->GetString("method");
        const Json* id = message->Get("id");
        const bool goodId = id && (id->IsNumber() || id->IsString() || id->IsNull());
        if (wellFormed && goodId) {
            OneResponse(out, *id, Json(body));
        } else if (wellFormed && !id) {
            if (responses != 0) Fail("a notification was answered", body);
        } else if (responses > 1) {
            Fail("two responses to one message", body);
        }
        if (message->GetString("method") == "shutdown" && goodId && wellFormed && responses == 1 &&
            out.back().Get("result"))
            shutdown_ = true;
        // Documents this message may have opened, changed or closed are no
        // longer mirrored.
        if (message->IsObject() && message->GetString("method").value_or("").rfind("textDocument/did", 0) == 0) texts_.clear();
    }

    // A byte stream as the program reads it from standard input.
    void Stream(std::string_view bytes) {
        if (bytes.empty()) return;
        std::string copy(bytes);
        std::FILE* in = fmemopen(copy.data(), copy.size(), "rb");
        if (in == nullptr) return;
        velk::lsp::Transport transport(in, nullptr);
        std::string body;
        for (int messages = 0; messages < 64 && !server_.Exited(); ++messages) {
            const velk::lsp::Transport::Status status = transport.Read(body);
            if (status == velk::lsp::Transport::Status::End) break;
            if (status == velk::lsp::Transport::Status::Message) Body(body);
        }
        std::fclose(in);
    }

    void Published(const std::vector<Json>& out, uint8_t d) {
        if (shutdown_) return;
        const std::string uri = velk::lsp::UriFromPath(kDocuments[d % kDocumentCount]);
        for (const Json& m : out)
            if (m.Get("params") && m.Get("params")->GetString("uri") == uri) return;
        Fail("no diagnostics for the document changed", uri);
    }

    const std::string* MirrorOf(const std::string& uri) const {
        for (const auto& [d, text] : texts_)
            if (velk::lsp::UriFromPath(kDocuments[d]) == uri) return &text;
        return nullptr;
    }

    // A range must lie on the lines of its document and within them.
    static void InsideText(const Json* range, const velk::lsp::LineTable& lines, const Json& context) {
        if (range == nullptr) Fail("no range", context);
        const Json* start = range->Get("start");
        const Json* end = range->Get("end");
        if (!start || !end) Fail("a range without start and end", context);
        for (const Json* at : {start, end}) {
            const std::optional<int> line = at->GetInt("line"), character = at->GetInt("character");
            if (!line || !character || *line < 0 || *character < 0) Fail("a bad position", context);
            if (*line >= lines.Count()) Fail("a position past the last line", context);
            const std::string_view content = lines.Line(*line);
            if (*character > velk::lsp::Utf16Length(content, content.size())) Fail("a position past the line's end", context);
        }
        const int sl = *start->GetInt("line"), el = *end->GetInt("line");
        if (sl > el || (sl == el && *start->GetInt("character") > *end->GetInt("character"))) Fail("a range ending before it starts", context);
    }

    void CheckDiagnostics(const Json& note) const {
        const Json* params = note.Get("params");
        const Json* list = params ? params->Get("diagnostics") : nullptr;
        if (!params || !params->GetString("uri") || !list || !list->IsArray()) Fail("malformed diagnostics", note);
        const std::string* text = MirrorOf(*params->GetString("uri"));
        const velk::lsp::LineTable lines(text ? *text : std::string_view());
        for (const Json& d : list->AsArray()) {
            if (!d.GetString("message") || !(d.GetInt("severity") == 1 || d.GetInt("severity") == 2)) Fail("a malformed diagnostic", note);
            if (text) InsideText(d.Get("range"), lines, note);
        }
        diagnostics_[*params->GetString("uri")] = *list;
    }

    void OnLines(const Json* range, uint8_t d, const Json& reply) const {
        auto it = texts_.find(d % kDocumentCount);
        if (it != texts_.end()) InsideText(range, velk::lsp::LineTable(it->second), reply);
    }

    // What a position request answered, checked where its document is mirrored.
    void Answer(const Json& result, int step, uint8_t d, const Json& line) const {
        const Json& context = result;
        if (step == 3 && result.IsObject()) {
            OnLines(result.Get("range"), d, result);
            if (result.Get("range")->Get("start")->GetInt("line") != line.AsNumber()) Fail("a hover on another line", context);
        } else if (step == 6) {
            if (!result.IsObject() || !result.Get("items") || !result.Get("items")->IsArray()) Fail("a completion without items", context);
        } else if ((step == 4 || step == 5) && !result.IsNull()) {
            if (!result.IsArray()) Fail("locations that are no list", context);
            for (const Json& location : result.AsArray()) {
                const std::optional<std::string> uri = location.GetString("uri");
                if (!uri) Fail("a location without a uri", context);
                if (const std::string* text = MirrorOf(*uri)) InsideText(location.Get("range"), velk::lsp::LineTable(*text), context);
            }
        }
    }

    const bool show_ = std::getenv("VELK_FUZZ_SHOW") != nullptr;
    Server server_;
    int id_ = 0;
    int version_ = 0;
    bool shutdown_ = false;
    std::map<size_t, std::string> texts_;  // the documents opened, as the server must hold them
    mutable std::map<std::string, Json> diagnostics_;  // the latest published, by uri
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Session().Run(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}

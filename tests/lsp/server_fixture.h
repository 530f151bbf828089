// A server driven in-process over a folder of real files: requests and
// notifications as the client sends them, and the replies picked apart.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "lsp/server.h"
#include "lsp/uri.h"

namespace velk::lsp::test {

class Folder : public testing::Test {
protected:
    void SetUp() override {
        const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        root_ = std::filesystem::temp_directory_path() / ("velk-lsp-" + name + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    std::string Path(const std::string& name) const { return (root_ / name).string(); }
    std::string Uri(const std::string& name) const { return UriFromPath(Path(name)); }
    void Write(const std::string& name, const std::string& text) const {
        std::filesystem::create_directories((root_ / name).parent_path());
        std::ofstream(root_ / name, std::ios::binary) << text;
    }

    // initialize (with `options` as initializationOptions unless null, and
    // the client's capabilities), then initialized; returns what the latter
    // sent.
    std::vector<Json> Start(Json options = Json(), Json capabilities = Json::MakeObject()) {
        Json params = Json::MakeObject().Set("rootUri", UriFromPath(root_.string())).Set("capabilities", std::move(capabilities));
        if (!options.IsNull()) params.Set("initializationOptions", std::move(options));
        Request("initialize", std::move(params));
        return Notify("initialized", Json::MakeObject());
    }
    std::vector<Json> Notify(const std::string& method, Json params) {
        return server_.Handle(Json::MakeObject().Set("jsonrpc", "2.0").Set("method", method).Set("params", std::move(params)));
    }
    // The whole response (result or error).
    Json Request(const std::string& method, Json params) {
        std::vector<Json> out = server_.Handle(
            Json::MakeObject().Set("jsonrpc", "2.0").Set("id", ++id_).Set("method", method).Set("params", std::move(params)));
        EXPECT_EQ(out.size(), 1u) << method;
        return out.empty() ? Json() : out.front();
    }
    static Json Doc(const std::string& uri) { return Json::MakeObject().Set("uri", uri); }
    static Json Pos(int line, int character) { return Json::MakeObject().Set("line", line).Set("character", character); }
    Json At(const std::string& method, const std::string& name, int line, int character, Json extra = Json::MakeObject()) {
        Json params = Json::MakeObject().Set("textDocument", Doc(Uri(name))).Set("position", Pos(line, character));
        for (const auto& [key, value] : extra.AsObject()) params.Set(key, value);
        return Request(method, std::move(params));
    }
    // The result of a request on a document, or null.
    Json Result(const std::string& method, const std::string& name, Json extra = Json::MakeObject()) {
        Json params = Json::MakeObject().Set("textDocument", Doc(Uri(name)));
        for (const auto& [key, value] : extra.AsObject()) params.Set(key, value);
        const Json r = Request(method, std::move(params));
        return r.Get("result") ? *r.Get("result") : Json();
    }
    std::vector<Json> Open(const std::string& name, const std::string& text) {
        return Notify("textDocument/didOpen",
                      Json::MakeObject().Set("textDocument", Doc(Uri(name)).Set("version", 1).Set("text", text)));
    }
    std::vector<Json> OpenFromDisk(const std::string& name) {
        std::ifstream in(root_ / name, std::ios::binary);
        return Open(name, std::string(std::istreambuf_iterator<char>(in), {}));
    }
    // The diagnostics `out` publishes for a file (null when none is published).
    Json DiagnosticsFor(const std::vector<Json>& out, const std::string& name) const {
        for (const Json& m : out)
            if (m.GetString("method") == "textDocument/publishDiagnostics" && m.Get("params")->GetString("uri") == Uri(name))
                return *m.Get("params")->Get("diagnostics");
        return Json();
    }
    static std::vector<std::string> Messages(const Json& diagnostics) {
        std::vector<std::string> out;
        if (diagnostics.IsArray())
            for (const Json& d : diagnostics.AsArray()) out.push_back(d.GetString("message").value_or("?"));
        return out;
    }
    // "line:start-end" of an LSP range.
    static std::string Span(const Json& range) {
        const Json* s = range.Get("start");
        const Json* e = range.Get("end");
        if (!s || !e) return "?";
        return std::to_string(s->GetInt("line").value_or(-1)) + ":" + std::to_string(s->GetInt("character").value_or(-1)) +
               "-" + std::to_string(e->GetInt("character").value_or(-1));
    }

    std::filesystem::path root_;
    Server server_;
    int id_ = 0;
};

}  // namespace velk::lsp::test

#include "lsp/server.h"

#include <algorithm>
#include <limits>
#include <new>

#include "lsp/features.h"
#include "lsp/text_position.h"
#include "lsp/uri.h"
#include "velk_version.h"

namespace velk::lsp {

namespace {

Json Response(const Json& id, Json result) {
    return Json::MakeObject().Set("jsonrpc", "2.0").Set("id", id).Set("result", std::move(result));
}

// The path of params.textDocument.uri, or "" when there is none.
std::string DocumentPath(const Json& params) {
    const Json* doc = params.Get("textDocument");
    if (doc == nullptr) return "";
    std::optional<std::string> uri = doc->GetString("uri");
    if (!uri) return "";
    std::optional<std::string> path = PathFromUri(*uri);
    return path ? api::NormalisePath(*path) : "";
}

struct Place {
    std::string path;
    int line = 0;
    int character = 0;
};

std::optional<Place> PositionParams(const Json& params) {
    Place p;
    p.path = DocumentPath(params);
    const Json* position = params.Get("position");
    if (p.path.empty() || position == nullptr) return std::nullopt;
    std::optional<int> line = position->GetInt("line"), character = position->GetInt("character");
    if (!line || !character || *line < 0 || *character < 0) return std::nullopt;
    // No document has 2^31 lines; the features count lines from 1 too.
    p.line = std::min(*line, std::numeric_limits<int>::max() - 1);
    p.character = *character;
    return p;
}

std::optional<std::vector<std::string>> StringList(const Json* list) {
    if (list == nullptr || !list->IsArray()) return std::nullopt;
    std::vector<std::string> out;
    for (const Json& item : list->AsArray()) {
        if (!item.IsString()) return std::nullopt;
        out.push_back(item.AsString());
    }
    return out;
}

bool ValidId(const Json& id) { return id.IsString() || id.IsNumber() || id.IsNull(); }

}  // namespace

Json ErrorResponse(const Json& id, int code, const std::string& message) {
    return Json::MakeObject()
        .Set("jsonrpc", "2.0")
        .Set("id", id)
        .Set("error", Json::MakeObject().Set("code", code).Set("message", message));
}

std::vector<Json> Server::HandleText(const std::string& body) {
    std::string error;
    std::optional<Json> message = ParseJson(body, &error);
    if (!message) return {ErrorResponse(Json(), kParseError, "Parse error: " + error)};
    return Handle(*message);
}

std::vector<Json> Server::Handle(const Json& message) {
    const Json* idMember = message.Get("id");
    const Json id = idMember && ValidId(*idMember) ? *idMember : Json();
    const std::optional<std::string> method = message.GetString("method");
    const std::optional<std::string> version = message.GetString("jsonrpc");
    if (!message.IsObject() || !version || *version != "2.0" || (idMember && !ValidId(*idMember))) {
        return {ErrorResponse(id, kInvalidRequest, "Invalid Request")};
    }
    if (!method) {
        // A response to a request of ours (we send none) or a bad request.
        if (idMember && (message.Get("result") || message.Get("error"))) return {};
        return {ErrorResponse(id, kInvalidRequest, "Invalid Request")};
    }
    const Json* paramsMember = message.Get("params");
    // Clients send "params": null for requests without parameters.
    if (paramsMember && !paramsMember->IsNull() && !paramsMember->IsObject() && !paramsMember->IsArray())
        return idMember ? std::vector<Json>{ErrorResponse(id, kInvalidRequest, "Invalid Request")} : std::vector<Json>{};
    const Json params = paramsMember && !paramsMember->IsNull() ? *paramsMember : Json::MakeObject();
    try {
        return idMember ? Request(*method, id, params) : Notification(*method, params);
    } catch (const std::bad_alloc&) {
        if (idMember) return {ErrorResponse(id, kInternalError, "Out of memory")};
        return {};
    }
}

Json Server::Initialize(const Json& params) {
    std::string root;
    if (std::optional<std::string> uri = params.GetString("rootUri")) root = PathFromUri(*uri).value_or("");
    if (root.empty()) root = params.GetString("rootPath").value_or("");
    if (const Json* folders = params.Get("workspaceFolders"); root.empty() && folders && folders->IsArray() &&
                                                              !folders->AsArray().empty()) {
        if (std::optional<std::string> uri = folders->AsArray().front().GetString("uri"))
            root = PathFromUri(*uri).value_or("");
    }
    std::optional<std::vector<std::string>> arguments;
    if (const Json* options = params.Get("initializationOptions")) arguments = StringList(options->Get("arguments"));
    workspace_.Configure(root, arguments);
    initialized_ = true;
    Json sync = Json::MakeObject()
                    .Set("openClose", true)
                    .Set("change", 2)
                    .Set("save", Json::MakeObject().Set("includeText", false));
    Json capabilities = Json::MakeObject()
                            .Set("textDocumentSync", std::move(sync))
                            .Set("hoverProvider", true)
                            .Set("definitionProvider", true)
                            .Set("referencesProvider", true)
                            .Set("documentSymbolProvider", true)
                            .Set("completionProvider", Json::MakeObject().Set("resolveProvider", false));
    return Json::MakeObject()
        .Set("capabilities", std::move(capabilities))
        .Set("serverInfo", Json::MakeObject().Set("name", "velk-lsp").Set("version", VELK_VERSION));
}

std::vector<Json> Server::Request(const std::string& method, const Json& id, const Json& params) {
    if (shutdown_) return {ErrorResponse(id, kInvalidRequest, "The server has been shut down")};
    if (method == "initialize") {
        if (initialized_) return {ErrorResponse(id, kInvalidRequest, "Already initialized")};
        return {Response(id, Initialize(params))};
    }
    if (!initialized_) return {ErrorResponse(id, kNotInitialized, "Not initialized")};
    if (method == "shutdown") {
        shutdown_ = true;
        return {Response(id, Json())};
    }
    if (method == "textDocument/documentSymbol") {
        const std::string path = DocumentPath(params);
        if (path.empty()) return {ErrorResponse(id, kInvalidParams, "textDocument expected")};
        return {Response(id, DocumentSymbols(workspace_, path))};
    }
    using Feature = Json (*)(Workspace&, const std::string&, int, int);
    Feature feature = nullptr;
    if (method == "textDocument/hover") feature = Hover;
    else if (method == "textDocument/definition") feature = Definition;
    else if (method == "textDocument/completion") feature = Completion;
    else if (method != "textDocument/references") return {ErrorResponse(id, kMethodNotFound, "Method not found: " + method)};
    const std::optional<Place> p = PositionParams(params);
    if (!p) return {ErrorResponse(id, kInvalidParams, "textDocument and position expected")};
    if (feature) return {Response(id, feature(workspace_, p->path, p->line, p->character))};
    bool declarations = false;
    if (const Json* context = params.Get("context"))
        if (const Json* include = context->Get("includeDeclaration"); include && include->IsBool())
            declarations = include->AsBool();
    return {Response(id, References(workspace_, p->path, p->line, p->character, declarations))};
}

std::vector<Json> Server::Notification(const std::string& method, const Json& params) {
    if (method == "exit") {
        exited_ = true;
        return {};
    }
    if (!initialized_ || shutdown_) return {};
    if (method == "textDocument/didOpen") return DidOpen(params);
    if (method == "textDocument/didChange") return DidChange(params);
    if (method == "textDocument/didClose") return DidClose(params);
    if (method == "textDocument/didSave") return DidSave(params);
    if (method == "workspace/didChangeConfiguration") return DidChangeConfiguration(params);
    return {};  // initialized, $/ notifications and the rest need nothing
}

std::vector<Json> Server::DidOpen(const Json& params) {
    const std::string path = DocumentPath(params);
    const Json* doc = params.Get("textDocument");
    std::optional<std::string> text = doc ? doc->GetString("text") : std::nullopt;
    if (path.empty() || !text) return {};
    workspace_.Open(path, std::move(*text), doc->GetInt("version").value_or(0));
    return workspace_.Update(path);
}

std::vector<Json> Server::DidChange(const Json& params) {
    const std::string path = DocumentPath(params);
    Document* doc = workspace_.Find(path);
    const Json* changes = params.Get("contentChanges");
    if (doc == nullptr || changes == nullptr || !changes->IsArray()) return {};
    for (const Json& change : changes->AsArray()) {
        std::optional<std::string> text = change.GetString("text");
        if (!text) continue;
        const Json* range = change.Get("range");
        if (range == nullptr) {
            doc->text = std::move(*text);
            continue;
        }
        const Json* start = range->Get("start");
        const Json* end = range->Get("end");
        if (!start || !end) continue;
        const std::optional<int> sl = start->GetInt("line"), sc = start->GetInt("character");
        const std::optional<int> el = end->GetInt("line"), ec = end->GetInt("character");
        if (!sl || !sc || !el || !ec) continue;
        ReplaceRange(doc->text, *sl, *sc, *el, *ec, *text);
    }
    if (const Json* d = params.Get("textDocument"))
        if (std::optional<int> version = d->GetInt("version")) doc->version = *version;
    return workspace_.Update(path);
}

std::vector<Json> Server::DidClose(const Json& params) {
    const std::string path = DocumentPath(params);
    if (path.empty()) return {};
    workspace_.Close(path);
    return workspace_.Update(path);
}

std::vector<Json> Server::DidSave(const Json& params) {
    const std::string path = DocumentPath(params);
    if (path.empty()) return {};
    return workspace_.Update(path);
}

std::vector<Json> Server::DidChangeConfiguration(const Json& params) {
    const Json* settings = params.Get("settings");
    const Json* velk = settings ? settings->Get("velk") : nullptr;
    std::optional<std::vector<std::string>> arguments = StringList(velk ? velk->Get("arguments") : nullptr);
    if (!arguments) return {};
    workspace_.SetArguments(std::move(*arguments));
    return workspace_.UpdateAll();
}

}  // namespace velk::lsp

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

Json SemanticTokensOptions() {
    Json::Array types;
    for (const std::string& t : SemanticTokenTypes()) types.push_back(Json(t));
    Json legend = Json::MakeObject()
                      .Set("tokenTypes", Json(std::move(types)))
                      .Set("tokenModifiers", Json(Json::Array{Json("readonly"), Json("declaration"), Json("defaultLibrary")}));
    return Json::MakeObject().Set("legend", std::move(legend)).Set("full", true).Set("range", false);
}

// A refused request: the client shows the message.
constexpr int kRequestFailed = -32803;

std::optional<int> LineOf(const Json* position) {
    if (position == nullptr) return std::nullopt;
    std::optional<int> line = position->GetInt("line");
    if (!line || *line < 0) return std::nullopt;
    return line;
}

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
    const Json* options = params.Get("initializationOptions");
    if (options) arguments = StringList(options->Get("arguments"));
    workspace_.Configure(root, arguments);
    if (options)
        if (std::optional<std::string> hints = options->GetString("inlayHints")) inlayHints_ = ParseInlayHints(*hints);
    if (const Json* client = params.Get("capabilities"))
        if (const Json* ws = client->Get("workspace"))
            if (const Json* watched = ws->Get("didChangeWatchedFiles"))
                if (const Json* dynamic = watched->Get("dynamicRegistration"); dynamic && dynamic->IsBool())
                    watchFiles_ = dynamic->AsBool();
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
                            .Set("completionProvider", Json::MakeObject().Set("resolveProvider", false))
                            .Set("renameProvider", Json::MakeObject().Set("prepareProvider", true))
                            .Set("documentHighlightProvider", true)
                            .Set("workspaceSymbolProvider", true)
                            .Set("foldingRangeProvider", true)
                            .Set("signatureHelpProvider", Json::MakeObject().Set("triggerCharacters", Json(Json::Array{Json(" "), Json(",")})))
                            .Set("codeActionProvider", Json::MakeObject().Set("codeActionKinds", Json(Json::Array{Json("quickfix")})))
                            .Set("inlayHintProvider", true)
                            .Set("semanticTokensProvider", SemanticTokensOptions());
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
    if (method == "workspace/symbol") return {Response(id, WorkspaceSymbols(workspace_, params.GetString("query").value_or("")))};
    if (method == "textDocument/documentSymbol" || method == "textDocument/foldingRange" ||
        method == "textDocument/semanticTokens/full" || method == "textDocument/inlayHint" ||
        method == "textDocument/codeAction") {
        const std::string path = DocumentPath(params);
        if (path.empty()) return {ErrorResponse(id, kInvalidParams, "textDocument expected")};
        if (method == "textDocument/documentSymbol") return {Response(id, DocumentSymbols(workspace_, path))};
        if (method == "textDocument/foldingRange") return {Response(id, FoldingRanges(workspace_, path))};
        if (method == "textDocument/semanticTokens/full") return {Response(id, SemanticTokens(workspace_, path))};
        if (method == "textDocument/codeAction") {
            const Json* context = params.Get("context");
            const Json* diagnostics = context ? context->Get("diagnostics") : nullptr;
            return {Response(id, CodeActions(workspace_, path, diagnostics ? *diagnostics : Json::MakeArray()))};
        }
        const Json* range = params.Get("range");
        const std::optional<int> first = LineOf(range ? range->Get("start") : nullptr);
        const std::optional<int> last = LineOf(range ? range->Get("end") : nullptr);
        if (!first || !last) return {ErrorResponse(id, kInvalidParams, "range expected")};
        return {Response(id, InlayHints(workspace_, path, *first, *last, inlayHints_))};
    }
    using Feature = Json (*)(Workspace&, const std::string&, int, int);
    Feature feature = nullptr;
    if (method == "textDocument/hover") feature = Hover;
    else if (method == "textDocument/definition") feature = Definition;
    else if (method == "textDocument/completion") feature = Completion;
    else if (method == "textDocument/documentHighlight") feature = DocumentHighlight;
    else if (method == "textDocument/signatureHelp") feature = SignatureHelp;
    else if (method != "textDocument/references" && method != "textDocument/prepareRename" && method != "textDocument/rename")
        return {ErrorResponse(id, kMethodNotFound, "Method not found: " + method)};
    const std::optional<Place> p = PositionParams(params);
    if (!p) return {ErrorResponse(id, kInvalidParams, "textDocument and position expected")};
    if (feature) return {Response(id, feature(workspace_, p->path, p->line, p->character))};
    if (method == "textDocument/prepareRename" || method == "textDocument/rename") {
        Answer answer;
        if (method == "textDocument/prepareRename") {
            answer = PrepareRename(workspace_, p->path, p->line, p->character);
        } else {
            const std::optional<std::string> newName = params.GetString("newName");
            if (!newName) return {ErrorResponse(id, kInvalidParams, "newName expected")};
            answer = Rename(workspace_, p->path, p->line, p->character, *newName);
        }
        if (!answer.refusal.empty()) return {ErrorResponse(id, kRequestFailed, answer.refusal)};
        return {Response(id, std::move(answer.result))};
    }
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
    if (method == "workspace/didChangeWatchedFiles") return DidChangeWatchedFiles(params);
    if (method == "initialized") return Initialized();
    return {};  // $/ notifications and the rest need nothing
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
    return workspace_.FilesChanged({path});
}

std::vector<Json> Server::Initialized() {
    if (!watchFiles_) return {};
    // Source files and velk.args changed outside the editor (a saved
    // include that is not open, a checkout) assemble their runs again.
    Json watchers = Json::MakeArray();
    watchers.Push(Json::MakeObject().Set("globPattern", "**/*.{asm,a80,z80,s,inc,mac,lib,i80,src,ASM,A80,Z80,S,INC,MAC,LIB}"));
    watchers.Push(Json::MakeObject().Set("globPattern", "**/velk.args"));
    Json registration = Json::MakeObject()
                            .Set("id", "velk-watched-files")
                            .Set("method", "workspace/didChangeWatchedFiles")
                            .Set("registerOptions", Json::MakeObject().Set("watchers", std::move(watchers)));
    return {Json::MakeObject()
                .Set("jsonrpc", "2.0")
                .Set("id", "velk-register-1")
                .Set("method", "client/registerCapability")
                .Set("params", Json::MakeObject().Set("registrations", Json(Json::Array{std::move(registration)})))};
}

std::vector<Json> Server::DidChangeWatchedFiles(const Json& params) {
    const Json* changes = params.Get("changes");
    if (changes == nullptr || !changes->IsArray()) return {};
    std::vector<std::string> paths;
    for (const Json& change : changes->AsArray()) {
        std::optional<std::string> uri = change.GetString("uri");
        std::optional<std::string> path = uri ? PathFromUri(*uri) : std::nullopt;
        if (path) paths.push_back(api::NormalisePath(*path));
    }
    if (paths.empty()) return {};
    return workspace_.FilesChanged(paths);
}

std::vector<Json> Server::DidChangeConfiguration(const Json& params) {
    const Json* settings = params.Get("settings");
    const Json* velk = settings ? settings->Get("velk") : nullptr;
    if (velk)
        if (std::optional<std::string> hints = velk->GetString("inlayHints")) inlayHints_ = ParseInlayHints(*hints);
    std::optional<std::vector<std::string>> arguments = StringList(velk ? velk->Get("arguments") : nullptr);
    if (!arguments) return {};
    workspace_.SetArguments(std::move(*arguments));
    return workspace_.UpdateAll();
}

}  // namespace velk::lsp

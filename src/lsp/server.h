// The protocol's state machine: one message in, the messages to send out.
// Nothing here reads or writes a stream, so tests drive it directly.
#pragma once

#include <string>
#include <vector>

#include "lsp/features.h"
#include "lsp/json.h"
#include "lsp/workspace.h"

namespace velk::lsp {

class Server {
public:
    // Handles one message body (as it arrived, unparsed).
    std::vector<Json> HandleText(const std::string& body);
    std::vector<Json> Handle(const Json& message);

    bool Exited() const { return exited_; }
    // 0 after shutdown then exit, 1 for an exit without shutdown.
    int ExitCode() const { return shutdown_ ? 0 : 1; }

    // JSON-RPC error codes.
    static constexpr int kParseError = -32700, kInvalidRequest = -32600, kMethodNotFound = -32601,
                         kInvalidParams = -32602, kInternalError = -32603, kNotInitialized = -32002;

private:
    std::vector<Json> Request(const std::string& method, const Json& id, const Json& params);
    std::vector<Json> Notification(const std::string& method, const Json& params);
    Json Initialize(const Json& params);
    std::vector<Json> DidOpen(const Json& params);
    std::vector<Json> DidChange(const Json& params);
    std::vector<Json> DidClose(const Json& params);
    std::vector<Json> DidSave(const Json& params);
    std::vector<Json> DidChangeConfiguration(const Json& params);
    std::vector<Json> DidChangeWatchedFiles(const Json& params);
    std::vector<Json> Initialized();

    Workspace workspace_;
    bool initialized_ = false;
    bool shutdown_ = false;
    bool exited_ = false;
    bool watchFiles_ = false;  // the client registers file watchers when asked
    InlayHintKind inlayHints_ = InlayHintKind::Off;
};

Json ErrorResponse(const Json& id, int code, const std::string& message);

}  // namespace velk::lsp

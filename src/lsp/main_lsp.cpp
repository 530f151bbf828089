// velk-lsp: the Language Server Protocol over standard input and output.
#include <cstdio>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "lsp/server.h"
#include "lsp/transport.h"

int main() {
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    velk::lsp::Transport transport(stdin, stdout);
    velk::lsp::Server server;
    std::string body;
    for (;;) {
        const velk::lsp::Transport::Status status = transport.Read(body);
        if (status == velk::lsp::Transport::Status::End) break;
        std::vector<velk::lsp::Json> out;
        if (status == velk::lsp::Transport::Status::BadHeader) {
            out.push_back(velk::lsp::ErrorResponse(velk::lsp::Json(), velk::lsp::Server::kParseError,
                                                   "Parse error: no Content-Length"));
        } else {
            out = server.HandleText(body);
        }
        for (const velk::lsp::Json& message : out) transport.Write(message.Dump());
        if (server.Exited()) return server.ExitCode();
    }
    // The input ended without an exit notification.
    return 1;
}

// velk-lsp: the Language Server Protocol over standard input and output.
#include <cstdio>
#include <cstring>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "lsp/server.h"
#include "lsp/transport.h"
#include "velk_version.h"

namespace {

constexpr const char* kUsage =
    "velk-lsp: the VELK assembler's language server for editors.\n"
    "It speaks the Language Server Protocol on standard input and output;\n"
    "an editor starts it and talks to it, it is not used by hand.\n"
    "\n"
    "Usage: velk-lsp [option]\n"
    "\n"
    "Options:\n"
    "\t--help    : Show this text.\n"
    "\t--version : Show the program's name and version.\n";

}  // namespace

int main(int argc, char** argv) {
    // --help and --version answer at once; any other argument (editors may
    // pass --stdio) leaves the server as it is.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("velk-lsp %s\n", VELK_VERSION);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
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

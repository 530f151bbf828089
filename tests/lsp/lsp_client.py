"""A small Language Server Protocol client for the tests: starts velk-lsp,
frames JSON-RPC messages with Content-Length and collects what comes back."""

import json
import pathlib
import queue
import subprocess
import threading
import time


def uri(path):
    return pathlib.Path(path).resolve().as_uri()


class Client:
    def __init__(self, server, root=None, arguments=None, options=None):
        self.proc = subprocess.Popen([server], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.messages = queue.Queue()
        self.pending = []  # notifications read while waiting for something else
        self.next_id = 1
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        params = {"processId": None, "capabilities": {}, "rootUri": uri(root) if root else None}
        if arguments is not None or options:
            params["initializationOptions"] = dict(options or {})
            if arguments is not None:
                params["initializationOptions"]["arguments"] = arguments
        self.capabilities = self.request("initialize", params)["result"]["capabilities"]
        self.notify("initialized", {})

    def _read(self):
        out = self.proc.stdout
        while True:
            length = None
            while True:
                line = out.readline()
                if not line:
                    self.messages.put(None)
                    return
                line = line.strip()
                if not line:
                    break
                name, _, value = line.partition(b":")
                if name.strip().lower() == b"content-length":
                    length = int(value)
            self.messages.put(json.loads(out.read(length)))

    def send_raw(self, body):
        data = body if isinstance(body, bytes) else body.encode()
        self.proc.stdin.write(b"Content-Length: %d\r\n\r\n" % len(data) + data)
        self.proc.stdin.flush()

    def send(self, message):
        self.send_raw(json.dumps(message))

    def notify(self, method, params):
        self.send({"jsonrpc": "2.0", "method": method, "params": params})

    def _next(self, timeout):
        message = self.messages.get(timeout=timeout)
        if message is None:
            raise EOFError("the server closed its output")
        return message

    def wait_for(self, match, timeout=10):
        """The first message (kept or new) for which match() is true."""
        for i, message in enumerate(self.pending):
            if match(message):
                return self.pending.pop(i)
        deadline = time.monotonic() + timeout
        while True:
            message = self._next(max(deadline - time.monotonic(), 0.01))
            if match(message):
                return message
            self.pending.append(message)

    def request(self, method, params, timeout=10):
        rid = self.next_id
        self.next_id += 1
        self.send({"jsonrpc": "2.0", "id": rid, "method": method, "params": params})
        return self.wait_for(lambda m: m.get("id") == rid and "method" not in m, timeout)

    def diagnostics(self, path, timeout=10):
        """The next diagnostics published for path."""
        target = uri(path)
        message = self.wait_for(
            lambda m: m.get("method") == "textDocument/publishDiagnostics" and m["params"]["uri"] == target, timeout)
        return message["params"]["diagnostics"]

    def open(self, path, text=None, version=1):
        if text is None:
            text = pathlib.Path(path).read_text()
        self.notify("textDocument/didOpen", {"textDocument": {
            "uri": uri(path), "languageId": "velk", "version": version, "text": text}})

    def change(self, path, version, changes):
        self.notify("textDocument/didChange", {"textDocument": {"uri": uri(path), "version": version},
                                               "contentChanges": changes})

    def at(self, method, path, line, character, **extra):
        params = {"textDocument": {"uri": uri(path)}, "position": {"line": line, "character": character}}
        params.update(extra)
        return self.request(method, params)["result"]

    def finish(self, shutdown=True, timeout=10):
        """Ends the server; returns its exit code."""
        if shutdown:
            assert self.request("shutdown", None)["result"] is None
        self.notify("exit", None)
        self.proc.stdin.close()
        code = self.proc.wait(timeout)
        self.proc.stdout.close()
        return code

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.proc.stdin.close()
        self.proc.stdout.close()

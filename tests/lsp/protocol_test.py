#!/usr/bin/env python3
"""velk-lsp over its real standard input and output: diagnostics of a main
file and an include (unsaved texts included), hover, navigation across an
include, completion by processor level, malformed messages and the end of
the session. Usage: protocol_test.py VELK_LSP"""

import os
import pathlib
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lsp_client import Client, uri  # noqa: E402

SERVER = None

MAIN = """\
\torg 256
start:\tld a,(ix+5)
\tcall helper
\tinclude "inc.asm"
\tjp start
\tfoo bar
"""

INC = """\
helper:\tld b,c
\tret
\tld a,
"""


class Session(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.root = pathlib.Path(self.dir.name)
        (self.root / "main.asm").write_text(MAIN)
        (self.root / "inc.asm").write_text(INC)
        self.main = self.root / "main.asm"
        self.inc = self.root / "inc.asm"
        self.client = None

    def tearDown(self):
        if self.client:
            self.client.kill()
        self.dir.cleanup()

    def start(self, arguments=None):
        self.client = Client(SERVER, root=self.root, arguments=arguments)
        return self.client

    def test_diagnostics_of_main_file_and_include(self):
        c = self.start(["-x"])
        self.assertEqual(c.capabilities["textDocumentSync"]["change"], 2)
        c.open(self.main)
        main = c.diagnostics(self.main)
        self.assertEqual([(d["range"]["start"]["line"], d["code"], d["message"], d["severity"], d["source"])
                          for d in main], [(5, 7, "Invalid mnemonic", 1, "velk")])
        self.assertEqual(main[0]["range"]["end"], {"line": 5, "character": len("\tfoo bar")})
        inc = c.diagnostics(self.inc)
        self.assertEqual([(d["range"]["start"]["line"], d["code"], d["message"]) for d in inc],
                         [(2, 1, "Syntax error")])

        # The include's unsaved text is what the main file's run reads.
        c.open(self.inc, INC.replace("\tld a,\n", "\tld a,1\n\tdb 300\n"))
        inc = c.diagnostics(self.inc)
        self.assertEqual([(d["range"]["start"]["line"], d["code"]) for d in inc], [(3, 14)])

        # Mending the main file by an incremental change empties its list.
        c.change(self.main, 2, [{"range": {"start": {"line": 5, "character": 1}, "end": {"line": 5, "character": 8}},
                                 "text": "nop"}])
        self.assertEqual(c.diagnostics(self.main), [])
        # A full change brings an error back, inside a macro expansion,
        # reported at the invoking line with the macro's name.
        text = MAIN.replace("\tfoo bar\n", "mac\tmacro\n\tld a,\n\tendm\n\tmac\n")
        c.change(self.main, 3, [{"text": text}])
        main = c.diagnostics(self.main)
        self.assertEqual([(d["range"]["start"]["line"], d["message"]) for d in main],
                         [(8, "Syntax error (in macro mac)")])
        self.assertEqual(c.finish(), 0)

    def test_hover_navigation_and_symbols(self):
        c = self.start(["-x"])
        c.open(self.main)
        c.diagnostics(self.main)
        hover = c.at("textDocument/hover", self.main, 1, 8)["contents"]["value"]
        self.assertIn("0100 : dd 7e 05", hover)
        self.assertIn("[19]", hover)
        hover = c.at("textDocument/hover", self.main, 2, 8)["contents"]["value"]
        self.assertIn("helper", hover)
        self.assertIn("label, value $0106 (262)", hover)
        self.assertIn("inc.asm:1", hover)
        hover = c.at("textDocument/hover", self.main, 3, 12)["contents"]["value"]
        self.assertIn(str(self.inc.resolve()), hover)

        definition = c.at("textDocument/definition", self.main, 2, 8)
        self.assertEqual(definition, [{"uri": uri(self.inc), "range": {
            "start": {"line": 0, "character": 0}, "end": {"line": 0, "character": 6}}}])
        # The include's file name leads to the file.
        self.assertEqual(c.at("textDocument/definition", self.main, 3, 12)[0]["uri"], uri(self.inc))

        refs = c.at("textDocument/references", self.inc, 0, 2, context={"includeDeclaration": True})
        self.assertEqual(sorted((r["uri"], r["range"]["start"]["line"], r["range"]["start"]["character"])
                                for r in refs), sorted([(uri(self.inc), 0, 0), (uri(self.main), 2, 6)]))
        refs = c.at("textDocument/references", self.main, 4, 5, context={"includeDeclaration": False})
        self.assertEqual([(r["range"]["start"]["line"], r["range"]["start"]["character"]) for r in refs], [(4, 4)])

        symbols = c.request("textDocument/documentSymbol", {"textDocument": {"uri": uri(self.main)}})["result"]
        self.assertEqual([(s["name"], s["kind"]) for s in symbols], [("start", 12)])
        self.assertEqual(c.finish(), 0)

    def test_completion_follows_the_level_of_velk_args(self):
        (self.root / "velk.args").write_text("# the 8085\n-x1\n")
        c = self.start()
        c.open(self.main)
        c.diagnostics(self.main)
        labels = {i["label"] for i in c.at("textDocument/completion", self.main, 4, 1)["items"]}
        self.assertIn("rim", labels)
        self.assertIn("ld", labels)
        self.assertIn("include", labels)
        self.assertNotIn("djnz", labels)
        self.assertNotIn("exx", labels)
        operands = {i["label"] for i in c.at("textDocument/completion", self.main, 4, 4)["items"]}
        self.assertIn("hl", operands)
        self.assertIn("start", operands)
        self.assertNotIn("ix", operands)
        self.assertEqual(c.finish(), 0)

    def test_malformed_messages_are_answered_and_the_server_goes_on(self):
        c = self.start()
        c.send_raw(b'{"jsonrpc": "2.0", "id": 1,')
        self.assertEqual(c.wait_for(lambda m: "error" in m)["error"]["code"], -32700)
        c.send_raw(b'{"jsonrpc": "2.0", "id": 2, "method": "x", "params": {},}')
        self.assertEqual(c.wait_for(lambda m: "error" in m)["error"]["code"], -32700)
        c.send({"id": 3, "method": "textDocument/hover"})
        self.assertEqual(c.wait_for(lambda m: "error" in m), {
            "jsonrpc": "2.0", "id": 3, "error": {"code": -32600, "message": "Invalid Request"}})
        c.send_raw(b"[1, 2]")
        self.assertEqual(c.wait_for(lambda m: "error" in m)["error"]["code"], -32600)
        response = c.request("velk/unknown", {})
        self.assertEqual(response["error"]["code"], -32601)
        c.open(self.main)
        self.assertEqual(len(c.diagnostics(self.main)), 2)
        self.assertEqual(c.finish(), 0)

    def test_messages_after_a_header_without_length_are_read(self):
        c = self.start()
        c.proc.stdin.write(b'Content-Length: many\r\n\r\n{"jsonrpc": "2.0", "id": 7, "method": "velk/lost"}')
        c.proc.stdin.flush()
        self.assertEqual(c.wait_for(lambda m: "error" in m)["error"]["code"], -32700)
        # The next message follows the lost body on its line; it is found.
        response = c.request("velk/unknown", {})
        self.assertEqual(response["error"]["code"], -32601)
        self.assertEqual(c.finish(), 0)

    def test_exit_without_shutdown_ends_with_1(self):
        c = self.start()
        self.assertEqual(c.finish(shutdown=False), 1)

    def test_requests_after_shutdown_are_refused(self):
        c = self.start()
        self.assertIsNone(c.request("shutdown", None)["result"])
        response = c.request("textDocument/hover", {"textDocument": {"uri": uri(self.main)},
                                                    "position": {"line": 0, "character": 0}})
        self.assertEqual(response["error"]["code"], -32600)
        self.assertEqual(c.finish(shutdown=False), 0)


if __name__ == "__main__":
    SERVER = sys.argv.pop(1)
    unittest.main()

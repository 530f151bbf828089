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


NAV_MAIN = """\
\tinclude "defs.inc"
start:\tld a,count
\tcall helper
\tdelay 3
\tjp strat
\tif count
\tnop
\tendif
helper:\tret
"""

NAV_DEFS = """\
count\tequ 3
delay\tmacro n
\tlocal wait
wait:\tld b,n
\tdjnz wait
\tcall helper
\tendm
"""


class Navigation(unittest.TestCase):
    """The editor-side features through the real streams, on a main file
    with an include: the faults met on the first day and the navigation."""

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.root = pathlib.Path(self.dir.name)
        (self.root / "velk.args").write_text("-x\n")
        (self.root / "main.asm").write_text(NAV_MAIN)
        (self.root / "defs.inc").write_text(NAV_DEFS)
        self.main = self.root / "main.asm"
        self.defs = self.root / "defs.inc"
        self.client = None

    def tearDown(self):
        if self.client:
            self.client.kill()
        self.dir.cleanup()

    def start(self, **options):
        # An empty argument list, as an editor sends for an empty setting:
        # velk.args is read (the Z80 level, so djnz is no error).
        self.client = Client(SERVER, root=self.root, arguments=[], options=options)
        return self.client

    def test_an_include_opened_alone_is_assembled_through_its_main_file(self):
        c = self.start()
        c.open(self.defs)
        self.assertEqual(c.diagnostics(self.defs), [])
        main = c.diagnostics(self.main)
        self.assertEqual([(d["message"], d["range"]["start"]["line"], d["range"]["start"]["character"],
                           d["range"]["end"]["character"]) for d in main], [("Undefined label strat", 4, 4, 9)])
        self.assertEqual(c.finish(), 0)

    def test_an_undefined_label_of_an_include_stands_there(self):
        (self.root / "util.z80").write_text("\tnop\n\tjp missing\n")
        self.main.write_text("\tnop\n\tinclude \"util.z80\"\n")
        c = self.start()
        c.open(self.main)
        util = c.diagnostics(self.root / "util.z80")
        self.assertEqual([(d["message"], d["range"]) for d in util], [
            ("Undefined label missing", {"start": {"line": 1, "character": 4}, "end": {"line": 1, "character": 11}})])
        self.assertEqual(util[0]["relatedInformation"][0]["location"]["uri"], uri(self.main))
        self.assertEqual(util[0]["relatedInformation"][0]["location"]["range"]["start"]["line"], 1)
        self.assertEqual(c.finish(), 0)

    def test_rename_highlight_and_symbols(self):
        c = self.start()
        self.assertTrue(c.capabilities["renameProvider"]["prepareProvider"])
        c.open(self.main)
        c.diagnostics(self.main)
        self.assertEqual(c.at("textDocument/prepareRename", self.main, 2, 8)["placeholder"], "helper")
        edit = c.at("textDocument/rename", self.main, 2, 8, newName="assist")
        self.assertEqual(sorted((u.rsplit("/", 1)[1], e["range"]["start"]["line"], e["range"]["start"]["character"])
                                for u, edits in edit["changes"].items() for e in edits),
                         [("defs.inc", 5, 6), ("main.asm", 2, 6), ("main.asm", 8, 0)])
        refused = c.request("textDocument/rename", {"textDocument": {"uri": uri(self.main)},
                                                    "position": {"line": 2, "character": 8}, "newName": "count"})
        self.assertEqual(refused["error"]["code"], -32803)
        self.assertIn("already defined", refused["error"]["message"])
        refused = c.request("textDocument/prepareRename", {"textDocument": {"uri": uri(self.main)},
                                                           "position": {"line": 1, "character": 8}})
        self.assertIn("keyword", refused["error"]["message"])
        highlights = c.at("textDocument/documentHighlight", self.main, 1, 2)
        self.assertEqual([(h["range"]["start"]["line"], h["kind"]) for h in highlights], [(1, 3)])
        symbols = c.request("workspace/symbol", {"query": "EL"})["result"]
        self.assertEqual(sorted(s["name"] for s in symbols), ["delay", "helper"])
        self.assertEqual(c.finish(), 0)

    def test_folding_signature_help_and_the_quick_fix(self):
        c = self.start()
        c.open(self.main)
        main = c.diagnostics(self.main)
        folds = c.request("textDocument/foldingRange", {"textDocument": {"uri": uri(self.main)}})["result"]
        self.assertEqual([(f["startLine"], f["endLine"]) for f in folds], [(5, 6)])
        folds = c.request("textDocument/foldingRange", {"textDocument": {"uri": uri(self.defs)}})["result"]
        self.assertEqual([(f["startLine"], f["endLine"]) for f in folds], [(1, 5)])
        help = c.at("textDocument/signatureHelp", self.main, 3, 7)
        self.assertEqual(help["signatures"][0]["label"], "delay n")
        self.assertEqual(help["signatures"][0]["parameters"], [{"label": [6, 7]}])
        actions = c.request("textDocument/codeAction", {"textDocument": {"uri": uri(self.main)},
                                                        "range": main[0]["range"],
                                                        "context": {"diagnostics": main}})["result"]
        self.assertEqual([a["title"] for a in actions], ["Change to start"])
        self.assertEqual(actions[0]["edit"]["changes"][uri(self.main)][0]["newText"], "start")
        self.assertEqual(c.finish(), 0)

    def test_semantic_tokens_follow_the_legend(self):
        c = self.start()
        legend = c.capabilities["semanticTokensProvider"]["legend"]
        c.open(self.main)
        c.diagnostics(self.main)
        data = c.request("textDocument/semanticTokens/full", {"textDocument": {"uri": uri(self.main)}})["result"]["data"]
        tokens, line, start = [], 0, 0
        for i in range(0, len(data), 5):
            line += data[i]
            start = data[i + 1] if data[i] else start + data[i + 1]
            tokens.append((line, start, data[i + 2], legend["tokenTypes"][data[i + 3]]))
        self.assertIn((1, 0, 5, "function"), tokens)   # start
        self.assertIn((1, 7, 2, "keyword"), tokens)    # ld
        self.assertIn((1, 10, 1, "register"), tokens)  # a
        self.assertIn((1, 12, 5, "variable"), tokens)  # count
        self.assertIn((3, 1, 5, "macro"), tokens)      # delay
        self.assertIn((0, 9, 10, "string"), tokens)    # "defs.inc"
        self.assertEqual(c.finish(), 0)

    def test_inlay_hints_come_when_asked(self):
        c = self.start(inlayHints="cycles")
        c.open(self.main)
        c.diagnostics(self.main)
        hints = c.request("textDocument/inlayHint", {"textDocument": {"uri": uri(self.main)},
                                                     "range": {"start": {"line": 0, "character": 0},
                                                               "end": {"line": 9, "character": 0}}})["result"]
        self.assertEqual(hints[0]["label"], "0000 [7]")
        self.assertEqual(hints[0]["position"], {"line": 1, "character": len("start:\tld a,count")})
        self.assertEqual(c.finish(), 0)


if __name__ == "__main__":
    SERVER = sys.argv.pop(1)
    unittest.main()

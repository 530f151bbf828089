#!/usr/bin/env python3
"""Times velk-lsp's answers that walk a whole program: the rename of a name
with 1,000 uses spread over 3 files (the time from sending the request to
receiving the edit), and the semantic tokens of a 10,000-line file. Prints
the median and the spread of N requests each; asserts only that the answers
are whole.

Usage: bench_navigation.py VELK_LSP [N]"""

import os
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench_didchange import program  # noqa: E402
from lsp_client import Client, uri  # noqa: E402

USES = 1000


def rename_program(root):
    """A main file and two includes, each using `target` a third of the
    1,000 times among other statements."""
    files = {"main.asm": ["\torg 0", '\tinclude "one.inc"', '\tinclude "two.inc"', "target:\tnop"],
             "one.inc": [], "two.inc": []}
    names = list(files)
    for i in range(USES):
        lines = files[names[i % 3]]
        lines.append("\tjp target")
        lines.append("l%d:\tld a,(ix+%d)" % (i, i % 100))
    for name, lines in files.items():
        with open(os.path.join(root, name), "w") as f:
            f.write("\n".join(lines) + "\n")
    return os.path.join(root, "main.asm")


def timed(count, ask):
    times = []
    for _ in range(count):
        start = time.perf_counter()
        ask()
        times.append((time.perf_counter() - start) * 1000)
    return times


def report(what, times):
    print("%s: median %.1f ms, min %.1f ms, max %.1f ms (%d requests)"
          % (what, statistics.median(times), min(times), max(times), len(times)))


def main():
    server = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    with tempfile.TemporaryDirectory() as root:
        main_file = rename_program(root)
        client = Client(server, root=root, arguments=["-x"])
        client.open(main_file)
        assert client.diagnostics(main_file, timeout=60) == []

        def rename():
            result = client.at("textDocument/rename", main_file, 3, 2, newName="renamed")
            edits = sum(len(e) for e in result["changes"].values())
            assert edits == USES + 1, edits
        report("rename of a name with %d uses in 3 files" % USES, timed(count, rename))

        big = os.path.join(root, "big.asm")
        text = program(10000)
        with open(big, "w") as f:
            f.write(text)
        client.open(big, text)
        assert client.diagnostics(big, timeout=60) == []

        def tokens():
            result = client.request("textDocument/semanticTokens/full", {"textDocument": {"uri": uri(big)}})
            assert len(result["result"]["data"]) > 5 * 10000
        report("semantic tokens of 10000 lines", timed(count, tokens))
        client.finish()


if __name__ == "__main__":
    main()

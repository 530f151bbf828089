#!/usr/bin/env python3
"""Times velk-lsp's answer to didChange on a 10,000-line program: the time
from sending an incremental change to receiving the diagnostics it brings.
Prints the median and the spread of N changes; asserts nothing.

Usage: bench_didchange.py VELK_LSP [N] [LINES]"""

import os
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lsp_client import Client  # noqa: E402


def program(lines):
    """Code and data with a label on every third line, references backwards
    and forwards, equates built from earlier ones and a macro in use."""
    out = ["\torg 0", "k0\tequ 1", "twice\tmacro", "\tinc a", "\tinc a", "\tendm"]
    n = 0
    last = "k0"
    while len(out) < lines - 2:
        i = len(out)
        if i % 3 == 0:
            n += 1
            out.append("l%d:\tld a,(ix+%d)" % (n, n % 100))
        elif i % 7 == 0:
            out.append("k%d\tequ %s+%d" % (i, last, i % 13))
            last = "k%d" % i
        elif i % 11 == 0:
            out.append("\ttwice")
        elif i % 5 == 0:
            out.append("\tjp l%d" % (n + 2))
        else:
            out.append("\tdb %d,%d" % (i % 256, (i * 7) % 256))
    out.append("l%d:\tjp l1" % (n + 1))
    out.append("l%d:\tjp l%d" % (n + 2, n + 1))
    return "\n".join(out) + "\n"


def main():
    server = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 50
    lines = int(sys.argv[3]) if len(sys.argv) > 3 else 10000
    with tempfile.TemporaryDirectory() as root:
        path = os.path.join(root, "big.asm")
        text = program(lines)
        with open(path, "w") as f:
            f.write(text)
        client = Client(server, root=root, arguments=["-x"])
        client.open(path, text)
        first = client.diagnostics(path, timeout=60)
        assert first == [], first[:3]
        edited = 6  # "l1:\tld a,(ix+1)": the displacement's digit changes
        times = []
        for version in range(2, count + 2):
            digit = str(version % 10)
            start = time.perf_counter()
            client.change(path, version, [{"range": {"start": {"line": edited, "character": 13},
                                                     "end": {"line": edited, "character": 14}}, "text": digit}])
            diagnostics = client.diagnostics(path, timeout=60)
            times.append((time.perf_counter() - start) * 1000)
            assert diagnostics == [], diagnostics[:3]
        client.finish()
    print("didChange on %d lines, %d changes: median %.1f ms, min %.1f ms, max %.1f ms"
          % (lines, count, statistics.median(times), min(times), max(times)))


if __name__ == "__main__":
    main()

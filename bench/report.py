#!/usr/bin/env python3
"""Helpers of bench/run.sh.

    report.py table DIR     the Markdown table from DIR/<benchmark>.<round>.json
                            (hyperfine --export-json; the median of all the
                            rounds' runs), DIR/rss-<tool>.txt
                            (peak RSS in KiB, one run a line) and
                            DIR/notes.txt (footnote lines)
    report.py diff VELK_BIN PEER_BIN VELK_LST
                            the first differing bytes, each with the VELK
                            listing line that produced it
"""

import json
import os
import re
import statistics
import sys

TOOLS = ["VELK", "GNU as", "pasmo"]
ROWS = [("tiny", "tiny"), ("code", "code"), ("large", "large"), ("padded", "padded"),
        ("macro", "macro-heavy"), ("include", "include-heavy"),
        ("listing", "large with a listing")]


def table(directory):
    out = ["| benchmark | VELK | GNU as | pasmo | VELK/GNU as |",
           "|---|---:|---:|---:|---:|"]
    runs = []
    for key, title in ROWS:
        # One file a round (KEY.N.json), or one for all (KEY.json); the runs
        # of all rounds make one median.
        pattern = re.compile(re.escape(key) + r"(\.\d+)?\.json$")
        paths = sorted(p for p in os.listdir(directory) if pattern.fullmatch(p))
        if not paths:
            continue
        times = {}
        for path in paths:
            with open(os.path.join(directory, path)) as f:
                for r in json.load(f)["results"]:
                    times.setdefault(r["command"], []).extend(r["times"])
        medians = {tool: statistics.median(t) for tool, t in times.items()}
        cells = []
        for tool in TOOLS:
            if tool not in medians:
                cells.append("—")
            else:
                cells.append("%.1f" % (medians[tool] * 1000))
                runs.append(len(times[tool]))
        if "VELK" in medians and "GNU as" in medians:
            ratio = "%.2f" % (medians["VELK"] / medians["GNU as"])
        else:
            ratio = "—"
        out.append("| %s | %s | %s |" % (title, " | ".join(cells), ratio))
    out.append("")
    rss = []
    for tool in TOOLS:
        path = os.path.join(directory, "rss-%s.txt" % tool.replace(" ", "_"))
        if os.path.exists(path):
            with open(path) as f:
                values = [int(v) for v in f.read().split()]
            rss.append("%s %d KiB" % (tool, statistics.median(values)))
            rss_runs = len(values)
    if rss:
        out.append("Peak RSS on large (`/usr/bin/time -f %%M`, median of %d runs): %s."
                   % (rss_runs, ", ".join(rss)))
        out.append("")
    if runs:
        out.append("Times are medians in ms of %d to %d runs per cell."
                   % (min(runs), max(runs)))
    notes = os.path.join(directory, "notes.txt")
    if os.path.exists(notes):
        with open(notes) as f:
            out.extend(line.rstrip("\n") for line in f)
    print("\n".join(out))


def diff(velk_bin, peer_bin, velk_lst):
    a = open(velk_bin, "rb").read()
    b = open(peer_bin, "rb").read()
    if len(a) != len(b):
        print("  sizes differ: VELK %d bytes, peer %d bytes" % (len(a), len(b)))
    listing = []
    line_re = re.compile(r"^([0-9a-f]{4,5}) : ([0-9a-f]+)\s+(.*)$")
    with open(velk_lst, errors="replace") as f:
        for text in f:
            m = line_re.match(text.rstrip("\n"))
            if m:
                listing.append((int(m.group(1), 16), m.group(3).strip()))
    listing.sort(key=lambda entry: entry[0])
    shown = 0
    last = None
    for offset in range(min(len(a), len(b))):
        if a[offset] == b[offset]:
            continue
        source = "?"
        for address, text in listing:
            if address > offset:
                break
            source = "%04x: %s" % (address, text)
        if source == last:
            continue
        last = source
        print("  at 0x%04x VELK %02x peer %02x   %s" % (offset, a[offset], b[offset], source))
        shown += 1
        if shown == 10:
            break


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "table":
        table(sys.argv[2])
    elif len(sys.argv) == 5 and sys.argv[1] == "diff":
        diff(sys.argv[2], sys.argv[3], sys.argv[4])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()

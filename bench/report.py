#!/usr/bin/env python3
"""Helpers of bench/run.sh.

    report.py table DIR     the Markdown table from DIR/<benchmark>.<round>.json
                            (hyperfine --export-json; the median of all the
                            rounds' runs; a command "VELK before" adds its
                            column and VELK/before), DIR/rss-<tool>.txt
                            (peak RSS in KiB, one run a line) and
                            DIR/notes.txt (footnote lines)
    report.py paths DIR     the table of bench/paths.sh from DIR/settings.txt
                            (a label and an option a line), DIR/ir.tsv
                            (benchmark, label, total Ir), DIR/<benchmark>.
                            <round>.json and DIR/notes.txt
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
BEFORE = "VELK before"  # the build before a change (run.sh --before)
ROWS = [("tiny", "tiny"), ("code", "code"), ("large", "large"), ("padded", "padded"),
        ("macro", "macro-heavy"), ("include", "include-heavy"),
        ("listing", "large with a listing")]


def ratio(medians, a, b):
    return "%.2f" % (medians[a] / medians[b]) if a in medians and b in medians else "—"


def table(directory):
    # One file a round (KEY.N.json), or one for all (KEY.json); the runs of
    # all rounds make one median.
    all_times = [(key, title, read_times(directory, key)) for key, title in ROWS]
    all_times = [row for row in all_times if row[2]]
    before = any(BEFORE in times for _, _, times in all_times)
    tools = [BEFORE] + TOOLS if before else TOOLS
    if before:
        out = ["| benchmark | VELK before | VELK | VELK/before | GNU as | pasmo | VELK/GNU as |",
               "|---|---:|---:|---:|---:|---:|---:|"]
    else:
        out = ["| benchmark | VELK | GNU as | pasmo | VELK/GNU as |",
               "|---|---:|---:|---:|---:|"]
    runs = []
    for key, title, times in all_times:
        medians = {tool: statistics.median(t) for tool, t in times.items()}
        cells = []
        for tool in tools:
            if tool not in medians:
                cells.append("—")
            else:
                cells.append("%.1f" % (medians[tool] * 1000))
                runs.append(len(times[tool]))
            if before and tool == "VELK":
                cells.append(ratio(medians, "VELK", BEFORE))
        out.append("| %s | %s | %s |" % (title, " | ".join(cells), ratio(medians, "VELK", "GNU as")))
    out.append("")
    rss = []
    for tool in tools:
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


def read_times(directory, key):
    """The runs of each command of KEY over all rounds: {label: [seconds]}."""
    pattern = re.compile(re.escape(key) + r"(\.\d+)?\.json$")
    times = {}
    for path in sorted(p for p in os.listdir(directory) if pattern.fullmatch(p)):
        with open(os.path.join(directory, path)) as f:
            for r in json.load(f)["results"]:
                times.setdefault(r["command"], []).extend(r["times"])
    return times


def paths(directory):
    with open(os.path.join(directory, "settings.txt")) as f:
        labels = [line.split("\t")[0] for line in f.read().splitlines()]
    ir = {}
    with open(os.path.join(directory, "ir.tsv")) as f:
        for line in f.read().splitlines():
            key, label, count = line.split("\t")
            ir[(key, label)] = int(count)
    columns = [(key, title) for key, title in ROWS if (key, "default") in ir]
    medians = {}
    runs = []
    for key, _ in columns:
        for label, t in read_times(directory, key).items():
            medians[(key, label)] = statistics.median(t)
            runs.append(len(t))

    def cost(key, label):
        """The cost of the setting against the default, in % of Ir and of time."""
        base_ir, base_t = ir[(key, "default")], medians.get((key, "default"))
        ir_pct = 100.0 * (ir[(key, label)] - base_ir) / base_ir
        t = medians.get((key, label))
        t_pct = None if t is None or not base_t else 100.0 * (t - base_t) / base_t
        return ir_pct, t_pct

    def cell(ir_pct, t_pct):
        time = "—" if t_pct is None else "%+.1f %% time" % t_pct
        return "%+.1f %% Ir / %s" % (ir_pct, time)

    out = ["| turned off | %s | largest |" % " | ".join(title for _, title in columns),
           "|---|%s---:|" % ("---:|" * len(columns))]
    base = []
    for key, _ in columns:
        t = medians.get((key, "default"))
        base.append("%.1f M Ir / %s" % (ir[(key, "default")] / 1e6,
                                        "—" if t is None else "%.1f ms" % (t * 1000)))
    out.append("| (default, absolute) | %s | |" % " | ".join(base))
    small = []
    rows = [label for label in labels if label.startswith("-")] + ["none", "default-again"]
    for label in rows:
        costs = [cost(key, label) for key, _ in columns]
        most_ir = max(c[0] for c in costs)
        most_t = max((c[1] for c in costs if c[1] is not None), default=None)
        name = {"none": "all (`none`)", "default-again": "nothing (default again)"}.get(
            label, "`%s`" % label[1:])
        out.append("| %s | %s | %s |" % (name, " | ".join(cell(*c) for c in costs),
                                        cell(most_ir, most_t)))
        if label.startswith("-") and most_ir < 2.0 and (most_t is None or most_t < 2.0):
            small.append("`%s`" % label[1:])
    out.append("")
    out.append("Each cell: how much more the run costs with the row's path turned off alone "
               "(`--fast-paths=-NAME`), or all of them (`--fast-paths=none`), than the default "
               "run, in instructions and in median wall time; \"largest\" is the largest "
               "over the benchmarks. The row \"default again\" measures the default run "
               "twice: its time cells show the noise of the time column.")
    if small:
        out.append("Under 2 %% in both instructions and time on every benchmark: %s."
                   % ", ".join(small))
    if runs:
        out.append("Times are medians of %d to %d runs per cell." % (min(runs), max(runs)))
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
    elif len(sys.argv) == 3 and sys.argv[1] == "paths":
        paths(sys.argv[2])
    elif len(sys.argv) == 5 and sys.argv[1] == "diff":
        diff(sys.argv[2], sys.argv[3], sys.argv[4])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()

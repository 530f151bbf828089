#!/usr/bin/env python3
"""Doubling series: VELK's time as the source doubles.

    scaling.py [--runs N] [--quick] VELK

Writes into a temporary directory, for each size of a series, a source
that grows in one dimension only, and times `VELK -x -n -q -z -onul FILE`
(median of N runs, default 5).  Prints a Markdown table: lines, median ms,
and the ratio to the size before (2.00 would be linear; a quadratic cost
shows as 4).

    equates   N equ lines, each built from two earlier equates (one of the
              32 before or any before, as in large.asm); names numbered in
              random order (up to 1,000,000)
    labels    N labels in sorted order (L000000, L000001, ...), one a line,
              and a jp to a random one of them every tenth line (up to
              100,000 labels)
    large     bench/gen.py's large.asm at scales 1/8 to 1

The bytes are the same on every run (a fixed seed and our own generator).
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import gen  # noqa: E402  (the benchmark generator beside this script)


def equates(n, rng):
    order = rng.permutation(n)
    lines = ["\torg\t0", "K%d:\tequ\t1" % order[0]]
    def earlier(i):
        # As in large.asm: half of the references go to one of the 32
        # equates before, half anywhere before.
        if rng.below(2):
            return order[i - 1 - rng.below(min(i, 32))]
        return order[rng.below(i)]

    for i in range(1, n):
        lines.append("K%d:\tequ\t(K%d+K%d)%%251" % (order[i], earlier(i), earlier(i)))
    lines.append("\tdw\tK%d" % order[n - 1])
    return "\n".join(lines) + "\n"


def labels(n, rng):
    lines = ["\torg\t0"]
    for i in range(n):
        lines.append("L%06d:" % i)
        if i % 10 == 9:
            lines.append("\tjp\tL%06d" % rng.below(n))
    return "\n".join(lines) + "\n"


def time_run(velk, path, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        done = subprocess.run([velk, "-x", "-n", "-q", "-z", "-onul", path],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append((time.perf_counter() - start) * 1000)
        if done.returncode != 0:
            sys.exit("scaling: %s refused %s (exit %d)" % (velk, path, done.returncode))
    return statistics.median(times)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--quick", action="store_true", help="small sizes, one run each")
    ap.add_argument("velk")
    args = ap.parse_args()
    runs = 1 if args.quick else args.runs
    div = 64 if args.quick else 1
    series = [
        ("equates", [n // div for n in (125000, 250000, 500000, 1000000)], equates),
        ("labels", [n // div for n in (12500, 25000, 50000, 100000)], labels),
        ("large", [s / div for s in (0.125, 0.25, 0.5, 1.0)], None),
    ]
    with tempfile.TemporaryDirectory() as tmp:
        print("| series | size | lines | median ms | ratio to the size before |")
        print("|---|---:|---:|---:|---:|")
        for name, sizes, make in series:
            before = None
            for size in sizes:
                if make is None:
                    subprocess.run([sys.executable, os.path.join(HERE, "gen.py"), "--scale", str(size), tmp],
                                   check=True, stdout=subprocess.DEVNULL)
                    with open(os.path.join(tmp, "large.asm")) as f:
                        text = f.read()
                else:
                    text = make(size, gen.Rng(12345))
                path = os.path.join(tmp, "%s.asm" % name)
                with open(path, "w") as f:
                    f.write(text)
                ms = time_run(args.velk, path, runs)
                ratio = "" if before is None else "%.2f" % (ms / before)
                print("| %s | %s | %d | %.1f | %s |" % (name, size, text.count("\n"), ms, ratio))
                sys.stdout.flush()
                before = ms


if __name__ == "__main__":
    main()

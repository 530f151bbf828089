#!/usr/bin/env python3
"""Runs the examples of the manual and the README and compares what they show.

A document marks its examples with HTML comments, which the rendered text
does not show, each before the fenced block it describes:

    <!-- file: NAME -->     the block is the file NAME (a path below the
                            example's directory), written as shown; a
                            first line "$ cat NAME" is left out
    <!-- copy: SRC NAME --> the project's file SRC is the file NAME (no block)
    <!-- run -->            the block holds commands, each on a line that
                            begins with "$ ", each followed by the standard
                            output it prints
    <!-- output: NAME -->   the block's lines stand, one after another, in the
                            file NAME as the commands before left it
    <!-- output: NAME from COMMAND -->
                            the same, after COMMAND (which the document
                            names in its text) has run

All examples of one document share one directory, in document order, and
the commands find velk and velk-dos first on the path. Lines compare as a
reader sees them: tabs expanded to every eighth column, without trailing
blanks.

usage: check_examples.py BIN_DIR SOURCE_DIR DOCUMENT...
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

MARK = re.compile(r"^<!--\s*(file|copy|run|output)\b:?\s*(.*?)\s*-->\s*$")
SEPARATOR = "\x1e@velk-example@\x1e"


def blocks(lines):
    """Yields (line number, marker, argument, block lines or None)."""
    i = 0
    while i < len(lines):
        m = MARK.match(lines[i])
        if not m:
            i += 1
            continue
        kind, arg, start = m.group(1), m.group(2), i + 1
        if kind == "copy":
            yield start, kind, arg, None
            i += 1
            continue
        j = i + 1
        while j < len(lines) and not lines[j].startswith("```"):
            j += 1
        k = j + 1
        while k < len(lines) and not lines[k].startswith("```"):
            k += 1
        if j >= len(lines) or k >= len(lines):
            raise SystemExit(f"line {start}: <!-- {kind} --> without a block after it")
        yield start, kind, arg, lines[j + 1:k]
        i = k + 1


def clean(lines):
    out = [line.expandtabs(8).rstrip() for line in lines]
    while out and out[-1] == "":
        out.pop()
    return out


def run_block(block, workdir, env):
    """Runs the commands of a block in one shell; returns [(command, expected, actual)]."""
    commands, expected = [], []
    for line in block:
        if line.startswith("$ "):
            commands.append(line[2:])
            expected.append([])
        elif commands:
            expected[-1].append(line)
    script = []
    for command in commands:
        # The status of each command survives the separator, for "echo $?".
        script.append(f"{command}\n__rc=$?\nprintf '%s\\n' '{SEPARATOR}'\n(exit $__rc)")
    result = subprocess.run(["bash", "-c", "\n".join(script)], cwd=workdir, env=env,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=60)
    text = result.stdout.decode("latin-1").split(SEPARATOR + "\n")
    return [(c, clean(e), clean(a.split("\n"))) for c, e, a in zip(commands, expected, text)]


def check(path, source_dir, bin_dir):
    lines = open(path, encoding="utf-8").read().split("\n")
    failures = 0
    workdir = tempfile.mkdtemp(prefix="velk-doc-")
    env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ.get("PATH", ""), LC_ALL="C")
    env.pop("INCLUDE", None)
    try:
        for start, kind, arg, block in blocks(lines):
            where = f"{os.path.relpath(path, source_dir)}:{start}"
            if kind in ("file", "copy"):
                if kind == "copy":
                    src, name = arg.split()
                else:
                    name = arg
                    if block and block[0] == f"$ cat {name}":
                        block = block[1:]
                target = os.path.join(workdir, name)
                os.makedirs(os.path.dirname(target), exist_ok=True)
                if kind == "copy":
                    shutil.copyfile(os.path.join(source_dir, src), target)
                else:
                    with open(target, "w", encoding="utf-8", newline="\n") as f:
                        f.write("\n".join(block) + "\n")
            elif kind == "run":
                for command, expected, actual in run_block(block, workdir, env):
                    if expected != actual:
                        failures += 1
                        print(f"{where}: `{command}` shows\n  " + "\n  ".join(expected)
                              + "\nbut prints\n  " + "\n  ".join(actual))
            else:
                arg, _, command = arg.partition(" from ")
                if command:
                    subprocess.run(["bash", "-c", command], cwd=workdir, env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, timeout=60)
                try:
                    with open(os.path.join(workdir, arg), encoding="latin-1") as f:
                        held = clean(f.read().split("\n"))
                except OSError as e:
                    failures += 1
                    print(f"{where}: {arg}: {e.strerror}")
                    continue
                want = clean(block)
                if not any(held[i:i + len(want)] == want for i in range(len(held) - len(want) + 1)):
                    failures += 1
                    print(f"{where}: {arg} does not hold the lines shown; it holds\n  " + "\n  ".join(held))
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    return failures


def main():
    if len(sys.argv) < 4:
        raise SystemExit(__doc__)
    bin_dir, source_dir = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    failures = sum(check(os.path.join(source_dir, d), source_dir, bin_dir) for d in sys.argv[3:])
    if failures:
        print(f"{failures} example(s) differ from what the documents show")
        return 1
    print("every marked example shows what the program prints")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Every option a program takes is in its manual page.

The letter options are those the program's --help lists; the long options
are the rows of the table the programs read them from (and --version). A
page names an option in groff's form (\\-\\-deps=); escapes are taken off
before it is searched.

usage: check_man_pages.py BIN_DIR SOURCE_DIR
"""
import os
import re
import subprocess
import sys


def page_text(path):
    text = open(path, encoding="utf-8").read()
    text = re.sub(r"\\f[BIRP]", "", text)
    return text.replace("\\-", "-").replace("\\+", "+")


def letter_options(program):
    result = subprocess.run([program, "--help"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    options = set()
    for line in result.stdout.decode("latin-1").splitlines():
        for word in re.findall(r"(?:^|\s)([-+][A-Za-z][0-9]?)", line.split(":")[0]):
            options.add(word)
    return sorted(options)


def long_options(source_dir):
    table = open(os.path.join(source_dir, "src/core/long_options.cpp"), encoding="utf-8").read()
    return sorted(set(re.findall(r'\{"(--[a-z0-9-]+=)"', table))) + ["--version"]


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    bin_dir, source_dir = sys.argv[1], sys.argv[2]
    missing = 0
    longs = long_options(source_dir)
    if len(longs) < 2:
        print("no long options found in src/core/long_options.cpp")
        return 1
    for name in ("velk", "velk-dos"):
        page = page_text(os.path.join(source_dir, "docs", name + ".1"))
        letters = letter_options(os.path.join(bin_dir, name))
        if not letters:
            print(f"{name} --help lists no options")
            return 1
        for option in letters + longs:
            if not re.search(re.escape(option) + r"(?![a-z-])", page):
                missing += 1
                print(f"docs/{name}.1 does not name {option}")
    page = page_text(os.path.join(source_dir, "docs", "velk-lsp.1"))
    for option in ("--help", "--version"):
        if option not in page:
            missing += 1
            print(f"docs/velk-lsp.1 does not name {option}")
    if missing:
        return 1
    print("every option is in its manual page")
    return 0


if __name__ == "__main__":
    sys.exit(main())

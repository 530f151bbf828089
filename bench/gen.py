#!/usr/bin/env python3
"""Writes the benchmark sources into a directory.

    gen.py [--scale S] OUTDIR

Every file is the same on every run (a fixed seed and our own generator, so
the bytes do not depend on the Python version).  The sources use only what
VELK, GNU as for the z80 and pasmo read alike: labels with a colon in column
1, instructions after a tab, `org 0`, `name: equ expr`, `db`/`dw`/`ds`,
decimal and `0x` numbers, the operators + - / % and `include "file"`.
GNU as takes `org` as an offset into .text, so every program starts at 0 and
GNU as output is linked with -Ttext=0.

    large.asm    30,000 code and data lines (about 65,000 bytes, a label on
                 every third line, jp/call/ld/dw references backwards and
                 forwards) among 200,000 equ lines built from earlier equates
                 and used by the code; symbol numbers in random order
    code.asm     the same code lines without the equ lines: the code uses the
                 equates' values instead
    padded.asm   large.asm with zero-padded names (K000000, L00000) numbered
                 in the order they are defined, as a disassembler writes them
    tiny.asm     a 20-line program
    macro.asm    20,000 invocations of macros with local labels
    include.asm  a main file including the 200 files inc/part000.asm ...,
                 which hold the lines of code.asm

large, code, padded and include assemble to the same bytes.  --scale (0 <
S <= 1) shrinks the line, invocation and file counts for a quick run.
"""

import argparse
import os

MASK = (1 << 64) - 1


class Rng:
    """splitmix64: small, fast and the same everywhere."""

    def __init__(self, seed):
        self.state = seed & MASK

    def next(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & MASK
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK
        return z ^ (z >> 31)

    def below(self, n):
        return self.next() % n

    def pick(self, seq):
        return seq[self.below(len(seq))]

    def permutation(self, n):
        p = list(range(n))
        for i in range(n - 1, 0, -1):
            j = self.below(i + 1)
            p[i], p[j] = p[j], p[i]
        return p


R8 = ["b", "c", "d", "e", "h", "l", "a"]
R8M = R8 + ["(hl)"]
RR = ["bc", "de", "hl", "sp"]
PUSHABLE = ["bc", "de", "hl", "af"]
CC = ["nz", "z", "nc", "c", "po", "pe", "p", "m"]
JR_CC = ["nz", "z", "nc", "c"]
ALU = ["add\ta,", "adc\ta,", "sub\t", "sbc\ta,", "and\t", "xor\t", "or\t", "cp\t"]
SHIFT = ["rlc", "rrc", "rl", "rr", "sla", "sra", "srl"]
ONE_FIXED = ["ex\tde,hl", "ex\t(sp),hl", "exx", "ret", "rlca", "rrca", "rla", "rra",
             "cpl", "scf", "ccf", "nop", "di", "ei", "ld\tsp,hl", "jp\t(hl)", "daa"]
TWO_FIXED = ["neg", "ldir", "lddr", "ldi", "ldd", "cpir", "cpi", "rld", "rrd", "im\t1",
             "im\t2", "push\tix", "pop\tiy", "inc\tix", "dec\tiy", "ld\tsp,ix",
             "jp\t(iy)", "add\tix,de", "add\tiy,sp"]
RST = ["rst\t" + n for n in ["0", "8", "0x10", "0x18", "0x20", "0x28", "0x30", "0x38"]]
WORDS = ["init", "loop", "next", "done", "read", "write", "table", "sector",
         "track", "buffer", "status", "error"]


def num(rng, value):
    """A constant, decimal or 0x hexadecimal."""
    return "0x%x" % value if rng.below(3) == 0 else str(value)


def disp(rng):
    d = rng.below(256) - 128
    return "+%d" % d if d >= 0 else "%d" % d


class Line:
    """One code or data line: a template whose {0}, {1} ... are references.

    A reference is ("L", label) or ("E", equate, low_byte_only, hex)."""

    def __init__(self, size, text, refs=()):
        self.size = size
        self.text = text
        self.refs = list(refs)
        self.label = None
        self.jr_to = None      # "back" or "ahead": the nearest label that way


def one_byte(rng):
    k = rng.below(8)
    if k == 0:
        a, b = rng.pick(R8), rng.pick(R8M)
        return "ld\t%s,%s" % (a, b)
    if k == 1:
        return "ld\t(hl),%s" % rng.pick(R8)
    if k == 2:
        return rng.pick(ALU) + rng.pick(R8M)
    if k == 3:
        return "%s\t%s" % (rng.pick(["inc", "dec"]), rng.pick(R8M + RR))
    if k == 4:
        return "%s\t%s" % (rng.pick(["push", "pop"]), rng.pick(PUSHABLE))
    if k == 5:
        return "ret\t" + rng.pick(CC)
    if k == 6:
        return "add\thl," + rng.pick(RR)
    return rng.pick(ONE_FIXED + RST)


def two_byte(rng, equates_defined):
    k = rng.below(10)
    if k == 0:
        return Line(2, "ld\t%s,%s" % (rng.pick(R8M), num(rng, rng.below(256))))
    if k == 1:
        return Line(2, rng.pick(ALU) + num(rng, rng.below(256)))
    if k == 2:
        port = num(rng, rng.below(256))
        return Line(2, rng.pick(["out\t(%s),a", "in\ta,(%s)"]) % port)
    if k == 3:
        return Line(2, rng.pick(["in\t%s,(c)", "out\t(c),%s"]) % rng.pick(R8))
    if k == 4:
        return Line(2, "%s\t%s" % (rng.pick(SHIFT), rng.pick(R8M)))
    if k == 5:
        return Line(2, "%s\t%d,%s" % (rng.pick(["bit", "set", "res"]), rng.below(8),
                                      rng.pick(R8M)))
    if k == 6:
        return Line(2, "%s\thl,%s" % (rng.pick(["sbc", "adc"]), rng.pick(RR)))
    if k in (7, 9) and equates_defined:
        op = rng.pick(["ld\ta,", "cp\t", "ld\tc,", "add\ta,"])
        return Line(2, op + "{0}", [equate_ref(rng, equates_defined, True)])
    if k == 8:
        line = Line(2, rng.pick(["jr\t{0}", "jr\t%s,{0}" % rng.pick(JR_CC), "djnz\t{0}"]))
        line.jr_to = rng.pick(["back", "ahead"])
        return line
    return Line(2, rng.pick(TWO_FIXED))


def three_byte(rng, equates_defined):
    k = rng.below(12)
    if k <= 4:
        text = rng.pick(["jp\t{0}", "jp\t%s,{0}" % rng.pick(CC), "call\t{0}",
                         "call\t%s,{0}" % rng.pick(CC), "ld\thl,{0}", "ld\t({0}),a",
                         "ld\ta,({0})", "ld\t({0}),hl", "ld\thl,({0})", "ld\tde,{0}"])
        return Line(3, text, [("L",)])
    if k in (5, 9) and equates_defined:
        return Line(3, "ld\t%s,{0}" % rng.pick(RR), [equate_ref(rng, equates_defined, False)])
    if k == 6:
        return Line(3, "ld\t%s,%s" % (rng.pick(RR), num(rng, rng.below(65536))))
    if k == 7:
        ix = rng.pick(["ix", "iy"])
        return Line(3, rng.pick(["ld\t%s,(%s%s)" % (rng.pick(R8), ix, disp(rng)),
                                 "ld\t(%s%s),%s" % (ix, disp(rng), rng.pick(R8)),
                                 rng.pick(ALU) + "(%s%s)" % (ix, disp(rng)),
                                 "%s\t(%s%s)" % (rng.pick(["inc", "dec"]), ix, disp(rng))]))
    return Line(3, rng.pick(["jp\t{0}", "call\t{0}", "ld\thl,{0}"]), [("L",)])


def four_byte(rng, equates_defined):
    k = rng.below(6)
    if k == 0:
        return Line(4, rng.pick(["ld\t%s,{0}", "ld\t%s,({0})", "ld\t({0}),%s"])
                    % rng.pick(["ix", "iy"]), [("L",)])
    if k == 1:
        return Line(4, rng.pick(["ld\t%s,({0})", "ld\t({0}),%s"]) % rng.pick(["bc", "de", "sp"]),
                    [("L",)])
    if k == 2 and equates_defined:
        return Line(4, "ld\t%s,{0}" % rng.pick(["ix", "iy"]),
                    [equate_ref(rng, equates_defined, False)])
    if k == 3:
        return Line(4, "ld\t(%s%s),%s" % (rng.pick(["ix", "iy"]), disp(rng),
                                          num(rng, rng.below(256))))
    if k == 4:
        return Line(4, "%s\t%d,(%s%s)" % (rng.pick(["bit", "set", "res"]), rng.below(8),
                                          rng.pick(["ix", "iy"]), disp(rng)))
    return Line(4, "%s\t(%s%s)" % (rng.pick(SHIFT), rng.pick(["ix", "iy"]), disp(rng)))


def data(rng, equates_defined):
    k = rng.below(5)
    if k == 0:
        n = 1 + rng.below(8)
        return Line(n, "db\t" + ",".join(num(rng, rng.below(256)) for _ in range(n)))
    if k == 1:
        word = rng.pick(WORDS)
        return Line(len(word) + 1, 'db\t"%s",0' % word)
    if k == 2:
        n = 1 + rng.below(8)
        return Line(n, "ds\t%d" % n)
    if k == 3 and equates_defined:
        return Line(4, "dw\t{0},{1}", [("L",), equate_ref(rng, equates_defined, False)])
    return Line(4, "dw\t{0},{1}", [("L",), ("L",)])


def equate_ref(rng, defined, low):
    """An equate defined so far: half among the last 64, half anywhere."""
    if rng.below(2):
        e = defined - 1 - rng.below(min(defined, 64))
    else:
        e = rng.below(defined)
    return ("E", e, low, rng.below(3) == 0)


def light(rng, equates_defined):
    """A line of one or two bytes, used while the code runs ahead of the byte target."""
    return Line(1, one_byte(rng)) if rng.below(2) else two_byte(rng, equates_defined)


def make_program(scale):
    rng = Rng(0x56454C4B)
    n_code = max(30, round(30000 * scale))
    n_equ = max(200, round(200000 * scale))
    target = round(65000 * scale)

    # Equates: value and expression over earlier equates.
    values = []
    equ_exprs = []   # (template, refs) with refs equate indexes
    for j in range(n_equ):
        if j < 4:
            v = rng.below(0x10000)
            values.append(v)
            equ_exprs.append((num(rng, v), []))
            continue

        def earlier():
            if rng.below(2):
                return j - 1 - rng.below(min(j, 32))
            return rng.below(j)

        r = rng.below(100)
        if r < 55:
            m = earlier()
            k = 1 + rng.below(255)
            if values[m] + k <= 0xFFFF:
                v, t = values[m] + k, "{0}+%s" % num(rng, k)
            else:
                v, t = values[m] - k, "{0}-%s" % num(rng, k)
            values.append(v)
            equ_exprs.append((t, [m]))
        else:
            a, b = earlier(), earlier()
            if r < 90:
                if values[a] + values[b] <= 0xFFFF:
                    v, t = values[a] + values[b], "{0}+{1}"
                elif values[a] >= values[b]:
                    v, t = values[a] - values[b], "{0}-{1}"
                else:
                    v, t = values[b] - values[a], "{1}-{0}"
            else:
                # Halves first: pasmo's arithmetic is 16 bits wide, so no
                # intermediate value may exceed 0xFFFF.
                v, t = values[a] // 2 + values[b] // 2, "{0}/2+{1}/2"
            values.append(v)
            equ_exprs.append((t, [a, b]))

    # Code lines, each after the equates up to a proportional point.
    lines = []
    equ_end = []     # equates defined before each code line
    address = 0
    for c in range(n_code):
        defined = (c + 1) * n_equ // n_code
        equ_end.append(defined)
        if address > target * c // n_code + 16:
            line = light(rng, defined)
        else:
            r = rng.below(100)
            if r < 30:
                line = Line(1, one_byte(rng))
            elif r < 60:
                line = two_byte(rng, defined)
            elif r < 88:
                line = three_byte(rng, defined)
            elif r < 94:
                line = four_byte(rng, defined)
            else:
                line = data(rng, defined)
        line.address = address
        address += line.size
        lines.append(line)
    assert address <= 0x10000, "program of %d bytes does not fit" % address

    n_labels = (n_code + 2) // 3
    label_address = []
    for i in range(n_labels):
        lines[3 * i].label = i
        label_address.append(lines[3 * i].address)

    # Label references: half near (16 labels either way), half anywhere.
    for c, line in enumerate(lines):
        here = c // 3
        for n, ref in enumerate(line.refs):
            if ref[0] != "L":
                continue
            if rng.below(2):
                t = here + rng.below(33) - 16
                t = min(max(t, 0), n_labels - 1)
            else:
                t = rng.below(n_labels)
            line.refs[n] = ("L", t)
        if line.jr_to:
            t = here if line.jr_to == "back" or here + 1 >= n_labels else here + 1
            offset = label_address[t] - (line.address + 2)
            assert -128 <= offset <= 127, "jr out of range at line %d" % c
            line.refs = [("L", t)]

    return {
        "values": values, "equ_exprs": equ_exprs, "lines": lines, "equ_end": equ_end,
        "label_perm": rng.permutation(n_labels), "equ_perm": rng.permutation(n_equ),
    }


def render(prog, label_name, equ_name):
    """The lines of the program; equ_name None leaves the equates out
    and puts their values in the code."""
    values = prog["values"]
    exprs = prog["equ_exprs"]
    out = []
    e = 0
    for c, line in enumerate(prog["lines"]):
        if c % 6 == 0:
            out.append("; block %d" % (c // 6))
        if equ_name:
            while e < prog["equ_end"][c]:
                t, refs = exprs[e]
                out.append("%s:\tequ\t%s" % (equ_name(e), t.format(*(equ_name(m) for m in refs))))
                e += 1
        args = []
        for ref in line.refs:
            if ref[0] == "L":
                args.append(label_name(ref[1]))
            else:
                _, j, low, hexa = ref
                if equ_name:
                    args.append(equ_name(j) + " % 256" if low else equ_name(j))
                else:
                    v = values[j] % 256 if low else values[j]
                    args.append("0x%x" % v if hexa else str(v))
        text = "\t" + line.text.format(*args)
        if line.label is not None:
            text = label_name(line.label) + ":" + text
        out.append(text)
    return out


TINY = """\
; tiny: sums a table and copies it
	org	0
count:	equ	16
start:	ld	hl,table
	ld	b,count
	xor	a
sum:	add	a,(hl)
	inc	hl
	djnz	sum
	ld	(total),a
	ld	hl,table
	ld	de,copy
	ld	bc,count
	ldir
	halt
table:	db	1,2,3,4,5,6,7,8
	db	9,10,11,12,13,14,15,16
total:	db	0
copy:	ds	count
	db	0xff
"""


def macro_source(scale):
    rng = Rng(0x4D414352)
    n = max(30, round(20000 * scale))
    out = ["; macro: %d invocations of three macros with local labels" % n,
           "\torg\t0",
           "spin\tmacro\treg",
           "\tlocal\tagain",
           "again:\tdec\treg",
           "\tjr\tnz,again",
           "\tendm",
           "pause\tmacro\tcount",
           "\tlocal\twait",
           "\tld\tb,count",
           "wait:\tdjnz\twait",
           "\tendm",
           "mark\tmacro\tp1,p2",
           "\tlocal\there",
           "here:\tdb\tp1,p2",
           "\tendm"]
    for i in range(n):
        k = rng.below(3)
        if k == 0:
            out.append("\tspin\t" + rng.pick(["b", "c", "d", "e", "h", "l", "a"]))
        elif k == 1:
            out.append("\tpause\t%s" % num(rng, 1 + rng.below(255)))
        else:
            out.append("\tmark\t%s,%s" % (num(rng, rng.below(256)), num(rng, rng.below(256))))
    return out


def write(path, lines):
    with open(path, "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def main():
    ap = argparse.ArgumentParser(description="Writes the benchmark sources.")
    ap.add_argument("--scale", type=float, default=1.0,
                    help="fraction of the full sizes, 0 < S <= 1 (default 1)")
    ap.add_argument("outdir")
    args = ap.parse_args()
    if not 0 < args.scale <= 1:
        ap.error("--scale must be in (0, 1]")

    os.makedirs(os.path.join(args.outdir, "inc"), exist_ok=True)
    prog = make_program(args.scale)
    lperm, eperm = prog["label_perm"], prog["equ_perm"]
    head = ["\torg\t0"]

    def short_label(i):
        return "L%d" % lperm[i]

    write(os.path.join(args.outdir, "large.asm"),
          head + render(prog, short_label, lambda j: "e%d" % eperm[j]))
    code = render(prog, short_label, None)
    write(os.path.join(args.outdir, "code.asm"), head + code)
    write(os.path.join(args.outdir, "padded.asm"),
          head + render(prog, lambda i: "L%05d" % i, lambda j: "K%06d" % j))
    with open(os.path.join(args.outdir, "tiny.asm"), "w", newline="\n") as f:
        f.write(TINY)
    write(os.path.join(args.outdir, "macro.asm"), macro_source(args.scale))

    n_files = max(2, round(200 * args.scale))
    main_lines = head[:]
    for k in range(n_files):
        part = code[k * len(code) // n_files:(k + 1) * len(code) // n_files]
        name = "inc/part%03d.asm" % k
        write(os.path.join(args.outdir, name), part)
        main_lines.append('\tinclude\t"%s"' % name)
    write(os.path.join(args.outdir, "include.asm"), main_lines)


if __name__ == "__main__":
    main()

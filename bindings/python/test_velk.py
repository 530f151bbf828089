"""The Python binding over libvelk (VELK_LIBRARY names the library to test).

    VELK_LIBRARY=build/libvelk.so.1 python3 bindings/python/test_velk.py
"""

import os
import sys
import threading
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import velk  # noqa: E402

# (source, level, bytes): checked against GNU as for the Z80/Z180 forms and
# by hand against the opcode tables for the 8080, 8085 and Z280 ones.
ENCODINGS = [
    (" ld a,b", velk.I8080, "78"),
    ("loop: djnz loop", velk.I8080, "05 c2 00 00"),  # dec b; jp nz at the 8080
    ("loop: djnz loop", velk.Z80, "10 fe"),
    (" rim\n sim", velk.I8085, "20 30"),
    (" ld (ix+5),a\n ldir\n ex af,af'", velk.Z80, "dd 77 05 ed b0 08"),
    (" ld a,ixh", velk.Z80_INDEX_BYTES, "dd 7c"),
    (" mlt bc\n in0 a,(5)", velk.Z180, "ed 4c ed 38 05"),
    (" im 3", velk.Z280, "ed 4e"),
    ("back: nop\n jp back\n call 0x38", velk.Z80, "00 18 fd ff"),  # jp -> jr, call -> rst
]

# Forms that belong to another level than the one asked for.
WRONG_LEVEL = [
    (" rim", velk.I8080),
    (" rim", velk.Z80),
    (" ld (ix+5),a", velk.I8085),
    (" ld a,ixh", velk.Z80),
    (" mlt bc", velk.Z80_INDEX_BYTES),
]

# (source, number, report line)
ERRORS = [
    (" ld a,300", 14, '"source",1 : Value not within allowed range.'),
    (" nop\n jp nowhere", 15, "File source, Line 2 : Undefined label nowhere"),
    (" if 1\n nop", 23, "VK80 : If without endif."),
    (" LD A,B", 7, '"source",1 : Invalid mnemonic.'),
    # A macro that invokes itself ends at the nesting bound.
    ("rec macro\n rec\n endm\n rec\n", 9, '"source",4 (rec) : Include file nesting limit reached.'),
]

PROGRAM = "start: ld hl,table\n ld b,3\nloop: djnz loop\n jr start\ntable: db 1,2,3\n"


def hexbytes(text):
    return bytes.fromhex(text.replace(" ", ""))


class Assemble(unittest.TestCase):
    def test_encodings(self):
        for source, level, expected in ENCODINGS:
            with self.subTest(source=source, level=level):
                self.assertEqual(velk.assemble(source, level=level), hexbytes(expected))

    def test_form_outside_its_level(self):
        for source, level in WRONG_LEVEL:
            with self.subTest(source=source, level=level):
                with self.assertRaises(velk.VelkError) as caught:
                    velk.assemble(source, level=level)
                self.assertEqual(caught.exception.number, 1)
                self.assertEqual(caught.exception.text, '"source",1 : Syntax error.')

    def test_address(self):
        # The address is the origin: absolute operands and labels follow it,
        # relative ones do not.
        self.assertEqual(velk.assemble(" ld hl,here\nhere: djnz here", address=0x1234), hexbytes("21 37 12 10 fe"))
        self.assertEqual(velk.assemble("loop: djnz loop", address=0x8000, level=velk.I8080), hexbytes("05 c2 00 80"))
        self.assertEqual(velk.assemble(" nop", address=0xFFFF), b"\x00")
        with self.assertRaises(velk.VelkError) as caught:
            velk.assemble(" nop", address=0x10000)
        self.assertEqual(caught.exception.number, velk.ERROR_ARGUMENT)

    def test_statements_from_the_first_column(self):
        # A mnemonic or directive in column 1 is that statement; a label is a
        # word with a colon, or any other word there.
        cases = [
            ("ld a,(ix+5)", "dd 7e 05"),
            ("org 2\ndb 1\nret", "ff ff 01 c9"),
            ("loop djnz loop", "10 fe"),
        ]
        for source, expected in cases:
            with self.subTest(source=source):
                self.assertEqual(velk.assemble(source), hexbytes(expected))
        with velk.Engine(velk.Z80) as engine:
            engine.assemble("loop djnz loop", 0x8000)
            self.assertEqual(engine.symbol("loop"), 0x8000)

    def test_options(self):
        cases = [
            ("back: nop\n jp back", {"optimize": False}, "00 c3 00 00"),
            (" db 1\n org 3\n db 2", {}, "01 ff ff 02"),
            (" db 1\n org 3\n db 2", {"fill": 0}, "01 00 00 02"),
            (" LD A,B", {"ignore_case": True}, "78"),
        ]
        for source, options, expected in cases:
            with self.subTest(source=source, options=options):
                self.assertEqual(velk.assemble(source, **options), hexbytes(expected))
        with self.assertRaises(velk.VelkError):
            velk.Engine(fill=256)

    def test_errors(self):
        for source, number, text in ERRORS:
            with self.subTest(source=source):
                with self.assertRaises(velk.VelkError) as caught:
                    velk.assemble(source)
                self.assertEqual((caught.exception.number, caught.exception.text), (number, text))

    def test_nothing_placed(self):
        for source in ["", "\n\n", "; a comment\nsize equ 5\n"]:
            with self.subTest(source=source):
                self.assertEqual(velk.assemble(source), b"")

    def test_level_out_of_range(self):
        for level in (-1, 6):
            with self.subTest(level=level):
                with self.assertRaises(velk.VelkError) as caught:
                    velk.assemble(" nop", level=level)
                self.assertEqual(caught.exception.number, velk.ERROR_LEVEL)


class EngineUse(unittest.TestCase):
    def test_symbols_and_reuse_after_an_error(self):
        with velk.Engine(velk.Z80) as engine:
            self.assertEqual(engine.assemble(PROGRAM, 0x4000).hex(), "2109400603" "10fe" "18f7" "010203")
            self.assertEqual((engine.symbol("start"), engine.symbol("loop"), engine.symbol("table")),
                             (0x4000, 0x4005, 0x4009))
            with self.assertRaises(KeyError):
                engine.symbol("nowhere")
            with self.assertRaises(velk.VelkError):
                engine.assemble(" ld a,300")
            # A failed assembly leaves no symbols behind, and the engine works on.
            with self.assertRaises(KeyError):
                engine.symbol("start")
            self.assertEqual(engine.assemble("start: nop\nval equ start+2", 0x10), b"\x00")
            self.assertEqual(engine.symbol("val"), 0x12)
        with self.assertRaises(ValueError):
            engine.assemble(" nop")

    def test_options_change_between_calls(self):
        with velk.Engine(velk.Z80) as engine:
            self.assertEqual(engine.assemble("back: nop\n jp back"), hexbytes("00 18 fd"))
            engine.set_options(optimize=False)
            self.assertEqual(engine.assemble("back: nop\n jp back"), hexbytes("00 c3 00 00"))


class Run(unittest.TestCase):
    def test_source_in_memory_gives_binary_and_listing(self):
        r = velk.run(["-x", "-l", "prog.asm"], files={"prog.asm": PROGRAM})
        self.assertEqual(r.exit_code, 0, r.out)
        self.assertEqual(sorted(r.files), ["prog.bin", "prog.lst"])
        self.assertEqual(r.files["prog.bin"], velk.assemble(PROGRAM))
        listing = r.files["prog.lst"].decode()
        self.assertIn("0005 : 10fe", listing)
        self.assertIn("No errors in pass 2.", listing)
        self.assertEqual(r.diagnostics, [])

    def test_errors_and_include_through_read(self):
        asked = []

        def read(name):
            asked.append(name)
            return b" ld a,300\n" if name == "part.inc" else None

        source = b' include "part.inc"\n include "missing.inc"\n'
        r = velk.run(["-x", "main.asm"], files={"main.asm": source}, read=read)
        self.assertEqual(r.exit_code, 3)
        self.assertNotIn("main.bin", r.files)
        self.assertIn("main.lst", r.files)
        self.assertIn("part.inc", asked)
        self.assertEqual(
            [(d.file, d.line, d.number, d.text, d.pass_, d.warning) for d in r.diagnostics],
            [("part.inc", 1, 14, "Value not within allowed range", 1, False),
             ("main.asm", 2, 11, "File not found", 1, False)])
        self.assertIn('"part.inc",1 : Value not within allowed range.', r.out)

    def test_read_callback_that_raises_is_a_missing_file(self):
        def read(name):
            raise RuntimeError(name)

        r = velk.run(["-x", "main.asm"], files={"main.asm": ' include "x.inc"\n'}, read=read)
        self.assertEqual([d.number for d in r.diagnostics], [11])

    def test_usage_of_both_programs(self):
        for dos in (False, True):
            with self.subTest(dos=dos):
                r = velk.run([], dos=dos)
                self.assertEqual((r.exit_code, r.files), (1, {}))
                self.assertIn("Usage: VELK", r.out)


class Threads(unittest.TestCase):
    def test_two_threads_at_once_match_one_thread(self):
        sources = [
            "".join(" ld a,%d\n ld (ix+%d),a\n" % (i % 256, i % 128) for i in range(5000)),
            "".join("l%d: djnz l%d\n jp l%d\n" % (i, i, i) for i in range(5000)),
        ]
        expected = [velk.assemble(s, address=0x100) for s in sources]
        results = [[], []]
        start = threading.Barrier(2)

        def work(k):
            start.wait()
            with velk.Engine(velk.Z80) as engine:
                for _ in range(20):
                    results[k].append(engine.assemble(sources[k], 0x100))

        threads = [threading.Thread(target=work, args=(k,)) for k in range(2)]
        for t in threads:
            t.start()
        for t in threads:
            t.join(120)
        for k in range(2):
            with self.subTest(thread=k):
                self.assertEqual(len(results[k]), 20)
                self.assertTrue(all(r == expected[k] for r in results[k]))


if __name__ == "__main__":
    unittest.main()

#!/usr/bin/env python3
"""How scripts/render-pictures puts bytes on a screen and a screen into a PNG: the ANSI
terminal a caller uses, the simulated PC's screen dump, the font and the PNG's pixels."""
import os
import sys
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "scripts", "pictures"))

import screen_pictures as pictures  # noqa: E402


def terminal(data):
    t = pictures.AnsiTerminal()
    t.feed(data)
    return t


class AnsiTerminalTest(unittest.TestCase):
    def test_colours_as_pc_attributes(self):
        cases = [
            (b"\x1b[0mA", 0x07), (b"\x1b[31mA", 0x04), (b"\x1b[1;33mA", 0x0E),
            (b"\x1b[34;47mA", 0x71), (b"\x1b[1;36;41mA", 0x4B), (b"\x1b[5;32mA", 0x82),
            (b"\x1b[1;31m\x1b[22mA", 0x04), (b"\x1b[1;35m\x1b[mA", 0x07),
            (b"\x1b[44;37m\x1b[49mA", 0x07), (b"\x1b[37;1;40mA", 0x0F),
        ]
        for data, attribute in cases:
            with self.subTest(data=data):
                self.assertEqual(terminal(data).screen.cells[0][0], [0x41, attribute])

    def test_cursor_moves_and_erases(self):
        # A glyph in the last cell of the screen scrolls it up a row, as on the PC's console.
        cases = [
            (b"\x1b[3;10HX", 2, 9), (b"\x1b[HX", 0, 0), (b"\x1b[99;99fX", 23, 79),
            (b"\x1b[5;5H\x1b[2A\x1b[3CX", 2, 7), (b"\x1b[5;5H\x1b[B\x1b[9DX", 5, 0),
            (b"ab\x08X", 0, 1), (b"abc\rX", 0, 0), (b"a\tX", 0, 8),
            (b"\x1b[2;2H\x1b[s\x1b[9;9H\x1b[uX", 1, 1), (b"ab\x07\x1b[?7hX", 0, 2),
        ]
        for data, row, column in cases:
            with self.subTest(data=data):
                self.assertEqual(terminal(data).screen.cells[row][column][0], 0x58)
        cleared = terminal(b"abc\r\ndef\x1b[2JX")
        self.assertEqual(cleared.screen.row_text(0)[:3], b"X  ")
        self.assertEqual(cleared.screen.row_text(1)[:3], b"   ")
        line = terminal(b"abcdef\x1b[1;3H\x1b[K")
        self.assertEqual(line.screen.row_text(0)[:6], b"ab    ")

    def test_control_glyphs_wrap_and_scroll(self):
        t = terminal(b"\x1f\x1e" + b"x" * 78 + b"W")
        self.assertEqual(t.screen.cells[0][0][0], 0x1F)
        self.assertEqual(t.screen.cells[1][0][0], ord("W"))
        t = terminal(b"".join(b"line %d\r\n" % n for n in range(30)))
        self.assertEqual(t.screen.row_text(0).rstrip(), b"line 6")
        self.assertEqual(t.screen.row_text(23).rstrip(), b"line 29")
        self.assertEqual((t.row, t.column), (24, 0))

    def test_capture_bytes_in_order(self):
        capture = "0 dtr 1\n0 rts 1\n0 line 38400 8N1\n10 tx 1B\n20 tx 5B\n30 tx 33\n" \
                  "40 tx 32\n50 tx 6D\n60 tx 1F\n"
        self.assertEqual(pictures.screen_from_capture(capture).cells[0][0], [0x1F, 0x02])


class ScreenDumpTest(unittest.TestCase):
    def dump(self, first_row, first_attributes):
        rows = [first_row.ljust(80)] + [" " * 80] * 24
        attributes = [first_attributes + "07" * (80 - len(first_attributes) // 2)]
        attributes += ["07" * 80] * 24
        return "\n".join(rows + attributes + ["1 2"]) + "\n"

    def test_glyphs_back_to_bytes(self):
        screen = pictures.screen_from_dump(self.dump("\u25bc\u2502\u263a a", "1E4F"))
        self.assertEqual(screen.cells[0][:5], [[0x1F, 0x1E], [0xB3, 0x4F], [0x01, 0x07],
                                               [0x20, 0x07], [0x61, 0x07]])

    def test_malformed_dumps_are_refused(self):
        for text in ("", self.dump("\u2603", ""), self.dump("x" * 81, "")):
            with self.subTest(text=text[:10]):
                with self.assertRaises(pictures.PictureError):
                    pictures.screen_from_dump(text)


class PixelsTest(unittest.TestCase):
    def test_glyph_in_its_colours_and_png_round_trip(self):
        font = pictures.load_font()
        self.assertEqual(font[0xDB], b"\xff" * 16, "the full block fills its cell")
        self.assertEqual(font[0x20], b"\x00" * 16)
        screen = pictures.Screen()
        screen.cells[0][0] = [0xDB, 0x1E]
        screen.cells[0][1] = [0x20, 0xC9]
        rows = pictures.pixels(screen, font)
        self.assertEqual((len(rows), len(rows[0])), (400, 640))
        self.assertEqual(rows[0][:16], bytes([0x0E] * 8 + [0x04] * 8),
                         "a blinking cell shows its background without the blink bit")
        back, palette = pictures.read_png(pictures.png(rows))
        self.assertEqual(back, rows)
        self.assertEqual(palette, pictures.PALETTE)


if __name__ == "__main__":
    unittest.main()

"""Text screens as pictures: 80x25 cells of a code page 437 character and a PC attribute,
drawn with an 8x16 font in the 16 colours of a VGA text mode, written as PNG.

The cells come from the simulated PC's screen dump (PCSIM_SCREEN) or from the bytes a
caller received, put on a screen as an ANSI terminal with a code page 437 font does it.
Only the standard library is used: the font is a table of 256 glyphs (cp437-8x16.hex
beside this file, made from the Debian package unifont by make_font_table) and the PNG is
written and read with zlib.
"""
import os
import re
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
FONT_TABLE = os.path.join(HERE, "cp437-8x16.hex")
# The glyph of each byte, as the simulated PC's console and terminal show them.
CP437_TABLE = os.path.join(ROOT, "pc", "host", "console", "cp437_table.h")

COLUMNS, ROWS = 80, 25
GLYPH_WIDTH, GLYPH_HEIGHT = 8, 16
DEFAULT_ATTRIBUTE = 0x07
# The VGA text mode's 16 colours, in the PC's order (bit 0 blue, 1 green, 2 red, 3 bright).
PALETTE = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
           0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]
# ANSI's colour numbers 0-7 (black, red, green, yellow, blue, magenta, cyan, white) as PC
# colour numbers.
ANSI_TO_PC = [0, 4, 2, 6, 1, 5, 3, 7]


class PictureError(ValueError):
    pass


def cp437_unicode():
    """The 256 code points of pc/host/console/cp437_table.h, in byte order."""
    with open(CP437_TABLE, encoding="ascii") as f:
        text = f.read()
    body = text[text.index("kCp437ToUnicode[256] = {"):]
    body = body[:body.index("};")]
    codes = [int(h, 16) for h in re.findall(r"0x([0-9A-Fa-f]{4})", body)]
    if len(codes) != 256:
        raise PictureError(f"{CP437_TABLE}: {len(codes)} code points, 256 expected")
    return codes


def make_font_table(unifont_hex, out=FONT_TABLE):
    """Writes the glyphs of the 256 bytes from GNU Unifont's hex file (Debian package
    unifont: /usr/share/unifont/unifont.hex), one "<byte>:<32 hex digits>" a line."""
    glyphs = {}
    with open(unifont_hex, encoding="ascii") as f:
        for line in f:
            code, _, bits = line.strip().partition(":")
            glyphs[int(code, 16)] = bits
    lines = ["# The 8x16 glyph of each code page 437 byte, 16 rows of 8 pixels (a bit a pixel,",
             "# the top row first), taken from GNU Unifont (Debian package unifont, GPL-2+ with",
             "# the font embedding exception) by scripts/render-pictures --make-font."]
    for byte, code in enumerate(cp437_unicode()):
        bits = glyphs.get(code, "")
        if len(bits) != 32:
            raise PictureError(f"Unifont has no 8x16 glyph for U+{code:04X} (byte {byte:02X})")
        lines.append(f"{byte:02X}:{bits}")
    with open(out, "w", encoding="ascii") as f:
        f.write("\n".join(lines) + "\n")


def load_font(path=FONT_TABLE):
    """The 256 glyphs, each 16 row bytes."""
    font = [None] * 256
    with open(path, encoding="ascii") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            byte, _, bits = line.strip().partition(":")
            font[int(byte, 16)] = bytes.fromhex(bits)
    if any(g is None or len(g) != GLYPH_HEIGHT for g in font):
        raise PictureError(f"{path}: not 256 glyphs of 16 rows")
    return font


class Screen:
    """80x25 cells, each [byte, attribute]."""

    def __init__(self):
        self.cells = [[[0x20, DEFAULT_ATTRIBUTE] for _ in range(COLUMNS)] for _ in range(ROWS)]

    def row_text(self, row):
        return bytes(c[0] for c in self.cells[row])


def screen_from_dump(text):
    """The cells of a PCSIM_SCREEN dump: 25 rows of 80 characters as UTF-8, 25 rows of
    attributes as two hex digits a cell, then the cursor."""
    lines = text.split("\n")
    if len(lines) < 2 * ROWS:
        raise PictureError(f"a screen dump has {len(lines)} lines, {2 * ROWS + 1} expected")
    byte_of = {code: byte for byte, code in enumerate(cp437_unicode())}  # a blank is 20h, not 00h
    screen = Screen()
    for row in range(ROWS):
        chars, attributes = lines[row], lines[ROWS + row]
        if len(chars) != COLUMNS or len(attributes) != 2 * COLUMNS:
            raise PictureError(f"row {row + 1} of the dump is not {COLUMNS} cells")
        for column, char in enumerate(chars):
            if ord(char) not in byte_of:
                raise PictureError(f"U+{ord(char):04X} in the dump is no code page 437 glyph")
            screen.cells[row][column] = [byte_of[ord(char)],
                                         int(attributes[2 * column:2 * column + 2], 16)]
    return screen


class AnsiTerminal:
    """An ANSI terminal of 80x25 with a code page 437 font, as BBS callers use them: CR,
    LF, BS, TAB and BEL act, ESC starts a sequence, every other byte is a glyph; a glyph in
    the last column moves the cursor to the next row, and the bottom row scrolls up. The
    sequences: SGR (m), cursor position (H, f), moves (A, B, C, D), erase (J, K), save and
    restore (s, u); any other is read and ignored."""

    def __init__(self):
        self.screen = Screen()
        self.row = self.column = 0
        self.saved = (0, 0)
        self.foreground, self.background, self.bold, self.blink = 7, 0, False, False
        self.state, self.parameters = "text", ""

    def attribute(self):
        return ((0x80 if self.blink else 0) | (self.background << 4) | self.foreground
                | (0x08 if self.bold else 0))

    def feed(self, data):
        for byte in data:
            if self.state == "text":
                self.text(byte)
            elif self.state == "escape":
                self.state, self.parameters = ("csi", "") if byte == 0x5B else ("text", "")
            elif 0x30 <= byte <= 0x3F:
                self.parameters += chr(byte)
            else:
                self.state = "text"
                if 0x40 <= byte <= 0x7E:
                    self.sequence(chr(byte))

    def text(self, byte):
        if byte == 0x1B:
            self.state = "escape"
        elif byte == 0x0D:
            self.column = 0
        elif byte == 0x0A:
            self.line_feed()
        elif byte == 0x08:
            self.column = max(0, self.column - 1)
        elif byte == 0x09:
            self.column = min(COLUMNS - 1, (self.column // 8 + 1) * 8)
        elif byte == 0x07:
            pass
        else:
            self.screen.cells[self.row][self.column] = [byte, self.attribute()]
            self.column += 1
            if self.column == COLUMNS:
                self.column = 0
                self.line_feed()

    def line_feed(self):
        if self.row < ROWS - 1:
            self.row += 1
            return
        del self.screen.cells[0]
        self.screen.cells.append([[0x20, self.attribute() & 0x70] for _ in range(COLUMNS)])

    def numbers(self, default):
        values = [int(p) if p.isdigit() else default for p in self.parameters.split(";")]
        return values or [default]

    def erase(self, row, start, end):
        for column in range(start, end):
            self.screen.cells[row][column] = [0x20, self.attribute() & 0x70]

    def sequence(self, final):
        n = self.numbers(1)[0]
        if final == "m":
            for value in self.numbers(0):
                self.sgr(value)
        elif final in "Hf":
            values = self.numbers(1) + [1]
            self.row = min(max(values[0], 1), ROWS) - 1
            self.column = min(max(values[1], 1), COLUMNS) - 1
        elif final == "A":
            self.row = max(0, self.row - n)
        elif final == "B":
            self.row = min(ROWS - 1, self.row + n)
        elif final == "C":
            self.column = min(COLUMNS - 1, self.column + n)
        elif final == "D":
            self.column = max(0, self.column - n)
        elif final == "J":
            mode = self.numbers(0)[0]
            rows = {0: range(self.row + 1, ROWS), 1: range(0, self.row), 2: range(ROWS)}
            for row in rows.get(mode, ()):
                self.erase(row, 0, COLUMNS)
            if mode == 0:
                self.erase(self.row, self.column, COLUMNS)
            elif mode == 1:
                self.erase(self.row, 0, self.column + 1)
            elif mode == 2:
                self.row = self.column = 0
        elif final == "K":
            mode = self.numbers(0)[0]
            start, end = {0: (self.column, COLUMNS), 1: (0, self.column + 1)}.get(
                mode, (0, COLUMNS))
            self.erase(self.row, start, end)
        elif final == "s":
            self.saved = (self.row, self.column)
        elif final == "u":
            self.row, self.column = self.saved

    def sgr(self, value):
        if value == 0:
            self.foreground, self.background, self.bold, self.blink = 7, 0, False, False
        elif value == 1:
            self.bold = True
        elif value == 5:
            self.blink = True
        elif value == 22:
            self.bold = False
        elif value == 25:
            self.blink = False
        elif 30 <= value <= 37:
            self.foreground = ANSI_TO_PC[value - 30]
        elif value == 39:
            self.foreground = 7
        elif 40 <= value <= 47:
            self.background = ANSI_TO_PC[value - 40]
        elif value == 49:
            self.background = 0


def screen_from_capture(text):
    """The screen of an ANSI terminal that received the `tx` bytes of a PCSIM_CAPTURE
    file, on a cleared screen."""
    data = bytes(int(line.split()[2], 16) for line in text.splitlines()
                 if len(line.split()) == 3 and line.split()[1] == "tx")
    terminal = AnsiTerminal()
    terminal.feed(data)
    return terminal.screen


def pixels(screen, font):
    """The screen drawn: one palette index a pixel, row by row. The attribute's bit 7
    (blink) is drawn as the background it leaves, as a screen shows it half the time."""
    out = []
    for row in screen.cells:
        for line in range(GLYPH_HEIGHT):
            pixel_row = bytearray()
            for byte, attribute in row:
                bits = font[byte][line]
                fg, bg = attribute & 0x0F, (attribute >> 4) & 0x07
                pixel_row += bytes(fg if bits & (0x80 >> x) else bg for x in range(GLYPH_WIDTH))
            out.append(bytes(pixel_row))
    return out


def chunk(kind, data):
    return (struct.pack(">I", len(data)) + kind + data
            + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))


def png(rows):
    """An 8-bit palette PNG of the rows (palette indices)."""
    header = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 3, 0, 0, 0)
    palette = b"".join(struct.pack(">I", c)[1:] for c in PALETTE)
    image = zlib.compress(b"".join(b"\0" + r for r in rows), 9)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"PLTE", palette)
            + chunk(b"IDAT", image) + chunk(b"IEND", b""))


def read_png(data):
    """(rows, palette) of a PNG as png() writes it: 8-bit palette, no filter."""
    if not data.startswith(b"\x89PNG\r\n\x1a\n"):
        raise PictureError("not a PNG")
    at, chunks = 8, {}
    while at < len(data):
        length, = struct.unpack(">I", data[at:at + 4])
        kind = data[at + 4:at + 8]
        chunks[kind] = chunks.get(kind, b"") + data[at + 8:at + 8 + length]
        at += 12 + length
    width, height, depth, colour, _, _, _ = struct.unpack(">IIBBBBB", chunks[b"IHDR"])
    if (depth, colour) != (8, 3):
        raise PictureError("not an 8-bit palette PNG")
    raw = zlib.decompress(chunks[b"IDAT"])
    rows = []
    for y in range(height):
        line = raw[y * (width + 1):(y + 1) * (width + 1)]
        if line[0] != 0:
            raise PictureError("a PNG row with a filter: not written by this script")
        rows.append(line[1:])
    palette = [int.from_bytes(chunks[b"PLTE"][i:i + 3], "big")
               for i in range(0, len(chunks[b"PLTE"]), 3)]
    return rows, palette

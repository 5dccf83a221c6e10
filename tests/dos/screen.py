"""Final screens of both builds in one form: 25 rows of 80 characters (Unicode glyphs of
code page 437, as the host build's dump has them), 25 rows of attributes as hex digits,
and the cursor as column and row from 1."""
import re

COLUMNS, ROWS = 80, 25

_LOW_GLYPHS = (" \u263A\u263B\u2665\u2666\u2663\u2660\u2022\u25D8\u25CB\u25D9\u2642\u2640"
               "\u266A\u266B\u263C\u25BA\u25C4\u2195\u203C\u00B6\u00A7\u25AC\u21A8\u2191"
               "\u2193\u2192\u2190\u221F\u2194\u25B2\u25BC")


def glyph(byte):
    if byte < 0x20:
        return _LOW_GLYPHS[byte]
    if byte == 0x7F:
        return "\u2302"
    return bytes([byte]).decode("cp437")


class Screen:
    def __init__(self, rows, attrs, cursor):
        self.rows = rows        # 25 strings of 80 characters
        self.attrs = attrs      # 25 strings of 160 hex digits (upper case)
        self.cursor = cursor    # (column, row), from 1

    def text(self):
        return "\n".join(r.rstrip() for r in self.rows).rstrip("\n")


def from_video_memory(data):
    """SCRDUMP's file: 4000 bytes at B800:0000, then the BIOS cursor column and row."""
    if len(data) != COLUMNS * ROWS * 2 + 2:
        raise ValueError(f"screen dump of {len(data)} bytes, not 4002")
    rows, attrs = [], []
    for r in range(ROWS):
        cells = data[r * COLUMNS * 2:(r + 1) * COLUMNS * 2]
        rows.append("".join(glyph(b) for b in cells[0::2]))
        attrs.append(cells[1::2].hex().upper())
    return Screen(rows, attrs, (data[-2] + 1, data[-1] + 1))


def from_host_dump(text):
    lines = text.split("\n")
    if len(lines) < 2 * ROWS + 1:
        raise ValueError(f"host screen dump of {len(lines)} lines")
    rows = lines[:ROWS]
    attrs = [a.upper() for a in lines[ROWS:2 * ROWS]]
    column, row = (int(v) for v in lines[2 * ROWS].split())
    return Screen(rows, attrs, (column, row))


_TIME = re.compile(r"\d\d:\d\d:(\d\d)")


def seconds_fields(row):
    """Columns of the seconds digits of every HH:MM:SS text in a row."""
    spans = set()
    for m in _TIME.finditer(row):
        spans.update(range(m.start(1), m.end(1)))
    return spans


def masked(scr, text):
    """The screen with every occurrence of `text` (also where it runs on into the next
    row) overwritten with '#'."""
    if not text:
        return scr
    flat = "".join(scr.rows)
    flat = flat.replace(text, "#" * len(text))
    rows = [flat[r * COLUMNS:(r + 1) * COLUMNS] for r in range(ROWS)]
    return Screen(rows, scr.attrs, scr.cursor)


def differences(host, dos):
    """What differs between the two screens, as texts; [] when they are the same.

    DOSBox keeps time from the BIOS tick count, which the batch file sets to the case's
    clock a fifth of a second into the second; a run that starts later may show the next
    second. Only the seconds digits of a clock text may therefore differ, and only by one.
    """
    found = []
    for r in range(ROWS):
        h, d = host.rows[r], dos.rows[r]
        if not clock_texts_agree(h, d):
            found.append(f"row {r + 1} text:\n  host {h.rstrip()!r}\n  dos  {d.rstrip()!r}")
        if host.attrs[r] != dos.attrs[r]:
            found.append(f"row {r + 1} attributes:\n  host {host.attrs[r]}\n  dos  {dos.attrs[r]}")
    if host.cursor != dos.cursor:
        found.append(f"cursor: host {host.cursor}, dos {dos.cursor}")
    return found


def clock_texts_agree(h, d):
    """Whether two texts of the same length are the same but for the seconds of their
    HH:MM:SS clock texts, each of `d` at most one second after `h`'s."""
    if h == d:
        return True
    if len(h) != len(d):
        return False
    allowed = seconds_fields(h) & seconds_fields(d)
    bad = [c for c in range(len(h)) if h[c] != d[c] and c not in allowed]
    return not bad and _next_second_only(h, d)


def _next_second_only(h, d):
    for mh, md in zip(_TIME.finditer(h), _TIME.finditer(d)):
        a, b = int(mh.group(1)), int(md.group(1))
        if a != b and b != (a + 1) % 60:
            return False
    return True

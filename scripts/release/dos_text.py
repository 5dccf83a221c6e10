"""Markdown as DOS text: code page 437, CR LF line ends, at most 79 columns.

Headings are underlined, paragraphs and list items wrapped, code blocks kept as they are
(indented), tables laid out as aligned columns where they fit and as one block per row
where they do not. Inline markup goes: `code` and **bold** lose their marks, a link keeps
its text. A character that code page 437 lacks and that has no plain stand-in below is an
error, so that nothing reaches the file as a question mark.
"""
import re
import textwrap

WIDTH = 79
CODE_INDENT = 4

# Characters outside code page 437 and what stands for them.
STAND_INS = {"\u2014": "-", "\u2013": "-", "\u00d7": "x", "\u2018": "'", "\u2019": "'",
             "\u201c": '"', "\u201d": '"', "\u2026": "...", "\u2192": "->"}


class DosTextError(ValueError):
    pass


def sections(markdown, titles):
    """The parts of `markdown` under the headings `titles` (each with its subsections), in
    the order of `titles`; the whole text when `titles` is empty."""
    if not titles:
        return markdown
    lines = markdown.split("\n")
    parts = []
    for title in titles:
        start = level = None
        for i, line in enumerate(lines):
            m = re.match(r"(#+) (.*)$", line)
            if not m:
                continue
            if start is None and m.group(2).strip() == title:
                start, level = i, len(m.group(1))
            elif start is not None and len(m.group(1)) <= level:
                parts.append("\n".join(lines[start:i]))
                break
        else:
            if start is None:
                raise DosTextError(f"no heading {title!r}")
            parts.append("\n".join(lines[start:]))
    return "\n\n".join(parts)


def inline(text):
    """Markdown's inline marks taken out."""
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", text)
    text = text.replace("**", "")
    text = re.sub(r"`([^`]*)`", r"\1", text)
    return text.replace("\\|", "|")


def wrap(text, first, rest, width=WIDTH):
    return textwrap.wrap(text, width=width, initial_indent=first, subsequent_indent=rest,
                         break_long_words=True, break_on_hyphens=False) or [first.rstrip()]


def table_cells(line):
    line = line.strip()
    if line.startswith("|"):
        line = line[1:]
    if line.endswith("|") and not line.endswith("\\|"):
        line = line[:-1]
    return [inline(c.strip()) for c in re.split(r"(?<!\\)\|", line)]


def table(rows):
    """An aligned table when its widest cells fit, one block per row otherwise: the first
    cell as the row's title, every other cell under it as "header: text"."""
    header, body = rows[0], rows[2:]
    widths = [max(len(r[i]) if i < len(r) else 0 for r in [header] + body)
              for i in range(len(header))]
    if sum(widths) + 2 * (len(widths) - 1) <= WIDTH:
        def row(cells):
            return "  ".join(c.ljust(w) for c, w in zip(cells, widths)).rstrip()
        return [row(header), row(["-" * w for w in widths])] + [row(r) for r in body]
    out = []
    for cells in body:
        out += wrap(f"{header[0]}: {cells[0]}", "", "    ")
        for name, cell in zip(header[1:], cells[1:]):
            out += wrap(f"{name}: {cell}", "    ", "        ")
        out.append("")
    return out[:-1]


def code_line(line):
    """A line of a code block at the code indent, or less when it would not fit."""
    for indent in range(CODE_INDENT, -1, -1):
        if len(line) + indent <= WIDTH:
            return " " * indent + line
    raise DosTextError(f"a code line longer than {WIDTH} columns: {line!r}")


def blocks(markdown):
    """(kind, lines) of each block: heading, paragraph, item, code, table."""
    lines = markdown.split("\n")
    i = 0
    while i < len(lines):
        line = lines[i]
        if not line.strip():
            i += 1
        elif line.strip().startswith("<!--") and line.strip().endswith("-->"):
            i += 1  # a note for the tools that read the markdown, not for the reader
        elif line.lstrip().startswith("```"):
            indent = len(line) - len(line.lstrip())
            end = next((j for j in range(i + 1, len(lines))
                        if lines[j].lstrip().startswith("```")), len(lines))
            yield "code", [l[indent:] for l in lines[i + 1:end]]
            i = end + 1
        elif line.startswith("    ") and not line.lstrip().startswith(("- ", "* ")):
            j = i
            while j < len(lines) and (lines[j].startswith("    ") or not lines[j].strip()):
                j += 1
            while not lines[j - 1].strip():
                j -= 1
            yield "code", [l[4:] for l in lines[i:j]]
            i = j
        elif line.startswith("#"):
            yield "heading", [line]
            i += 1
        elif line.startswith("|"):
            j = i
            while j < len(lines) and lines[j].startswith("|"):
                j += 1
            yield "table", lines[i:j]
            i = j
        else:
            item = re.match(r"(\s*)([-*]|\d+\.) ", line)
            j = i + 1
            while (j < len(lines) and lines[j].strip() and not lines[j].startswith(("#", "|"))
                   and not re.match(r"\s*([-*]|\d+\.) ", lines[j])
                   and (item or not lines[j].startswith("    "))):
                j += 1
            yield ("item" if item else "paragraph"), lines[i:j]
            i = j


def to_lines(markdown):
    """The text as lines of at most WIDTH columns (Unicode, no line ends)."""
    out, last = [], None
    for kind, lines in blocks(markdown):
        # A blank line between blocks, none between the items of one list.
        if last is not None and not (kind == last == "item"):
            out.append("")
        last = kind
        if kind == "heading":
            level = len(lines[0]) - len(lines[0].lstrip("#"))
            title = inline(lines[0].lstrip("#").strip())
            wrapped = wrap(title, "", "")
            out += wrapped + [("=" if level <= 2 else "-") * max(len(l) for l in wrapped)]
        elif kind == "code":
            out += [code_line(l) for l in lines]
        elif kind == "table":
            out += table([table_cells(l) for l in lines])
        elif kind == "item":
            m = re.match(r"(\s*)([-*]|\d+\.) ", lines[0])
            mark = "-" if m.group(2) in "-*" else m.group(2)
            first = " " * (len(m.group(1)) + 2) + mark + " "
            text = " ".join([lines[0][m.end():]] + [l.strip() for l in lines[1:]])
            out += wrap(inline(text), first, " " * len(first))
        else:
            out += wrap(inline(" ".join(l.strip() for l in lines)), "", "")
    return out


def encode(lines):
    """The lines as code page 437 with CR LF ends."""
    text = "\r\n".join(lines) + "\r\n"
    for char, stand_in in STAND_INS.items():
        text = text.replace(char, stand_in)
    try:
        return text.encode("cp437")
    except UnicodeEncodeError as e:
        raise DosTextError(f"{text[e.start]!r} has no code page 437 form") from None


def dos_text(markdown, titles=(), heading=None):
    """The DOS text of the sections `titles` of `markdown` (all of it when none), under
    `heading` when given."""
    lines = to_lines(sections(markdown, list(titles)))
    if heading:
        lines = [heading, "=" * len(heading), ""] + lines
    data = encode(lines)
    longest = max(len(l) for l in data.split(b"\r\n"))
    if longest > WIDTH:
        raise DosTextError(f"a line of {longest} columns")
    return data

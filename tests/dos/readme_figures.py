#!/usr/bin/env python3
"""Checks the DOS program's sizes in docs/dos-build.md's table of figures against the build.

Builds VORTALIX.EXE (cmake -S pc/dos) in the given folder, reads its sizes from the
linked program as the MZ writer lays it out, and compares them with the rows of
docs/dos-build.md's "Figures" table: the file, the code segment, the data segment with its data, bss
and stack, and the conventional memory. With --update it writes the build's figures into
that document instead.

Exit status 0 when the document agrees (or was updated), 1 when a figure differs.
"""
import argparse
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "pc", "dos"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import mz_exe  # noqa: E402
from dosbox_run import build_dos  # noqa: E402

PROGRAM = "VORTALIX.EXE"


def grouped(n):
    return f"{n:,}"


def expected_rows(layout):
    """The start of each row of the table, as the build's figures make it."""
    segment = grouped(mz_exe.SEGMENT_LIMIT)
    return [
        f"| `{PROGRAM}` | {grouped(layout.file_bytes)} bytes |",
        f"| code segment | {grouped(len(layout.code))} bytes of {segment} |",
        f"| data segment | {grouped(layout.stack_top)} bytes of {segment}: "
        f"{grouped(len(layout.initialised))} data, {grouped(layout.bss)} bss, "
        f"{grouped(layout.stack)} stack",
        f"| conventional memory | {grouped(layout.memory)} bytes "
        f"({(layout.memory + 1023) // 1024} KiB)",
    ]


def row_pattern(expected):
    """Matches the row that `expected` starts, whatever figures it holds now."""
    label = expected[:expected.index("|", 2) + 1]
    figures = re.escape(expected[len(label):])
    figures = re.sub(r"(\\ )?[0-9][0-9,]*", lambda m: (m.group(1) or "") + "[0-9][0-9,]*",
                     figures)
    return re.compile("^" + re.escape(label) + figures, re.M)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dos-build", default=os.path.join(ROOT, "build-dos"))
    parser.add_argument("--readme", default=os.path.join(ROOT, "docs", "dos-build.md"))
    parser.add_argument("--update", action="store_true",
                        help="write the build's figures into the document")
    args = parser.parse_args()

    build_dos(args.dos_build, ("VORTALIX.EXE",))
    layout = mz_exe.Layout(os.path.join(args.dos_build, PROGRAM + ".elf"))
    with open(args.readme, encoding="utf-8") as f:
        text = f.read()

    missing, differing = [], []
    for expected in expected_rows(layout):
        found = row_pattern(expected).search(text)
        if found is None:
            missing.append(f"the document has no row like: {expected} ...")
        elif found.group(0) != expected:
            differing.append(f"README:    {found.group(0)}\nthe build: {expected}")
            text = text[:found.start()] + expected + text[found.end():]
    if args.update and not missing:
        with open(args.readme, "w", encoding="utf-8") as f:
            f.write(text)
        print(f"{args.readme}: figures of {PROGRAM} as built")
        return 0
    for problem in missing + differing:
        print(problem, file=sys.stderr)
    if missing or differing:
        print(f"the documented DOS figures differ from the build; "
              f"python3 {os.path.relpath(__file__, ROOT)} --update writes them", file=sys.stderr)
        return 1
    print(f"the documented figures of {PROGRAM} match the build")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The release archive that scripts/make-release writes, checked as a board's file area
and a sysop would take it.

Without --dosbox: the markdown-to-DOS-text rules on small fixtures, then the archive's
members (names, FILE_ID.DIZ within 10 lines of 45 characters, VORTALIX.DOC as DOS text,
the batch files and DOSBOX.CONF as in examples/, the programs as built). With --dosbox:
the archive unpacked into a board's directory and its VORTALIX.EXE run there in DOSBox on
a transfer log, which must end with level 0, one record per file and the log deleted.

Exit status 0 when everything holds, 1 when something does not, 77 (skipped) when DOSBox
is not installed (--dosbox only).
"""
import argparse
import configparser
import os
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "scripts", "release"))
sys.path.insert(0, os.path.join(ROOT, "tests", "dos"))

import dos_text  # noqa: E402

SKIPPED = 77
MEMBERS = ["VORTALIX.EXE", "FILE_ID.DIZ", "VORTALIX.DOC", "TRANSFER.BAT", "BOARD.BAT",
           "ANSWER.EXE", "DOSBOX.CONF"]
AS_IN_EXAMPLES = {"TRANSFER.BAT": "TRANSFER.BAT", "BOARD.BAT": "BOARD.BAT",
                  "DOSBOX.CONF": "dosbox.conf"}
# Marks of markdown that must not reach the guide.
MARKDOWN = [b"`", b"**", b"](#", b"|---", b"\n## ", b"\n### "]

WIDE_TABLE = """\
| file | where | written by |
|---|---|---|
| `VORTALIX.EXE` | the BBS directory (`C:\\BBS`), or any directory on the `PATH` | you, from the DOS build |
"""


def check_dos_text():
    """The conversion's rules on fixtures: what each kind of block becomes."""
    problems = []
    cases = [
        ("# Title\n\nSome **bold** `code` and a [link](#anchor).\n",
         ["Title", "=====", "", "Some bold code and a link."]),
        ("| a | bb |\n|---|---|\n| `x` | y \\| z |\n", ["a  bb", "-  -----", "x  y | z"]),
        (WIDE_TABLE, ["file: VORTALIX.EXE",
                      "    where: the BBS directory (C:\\BBS), or any directory on the PATH",
                      "    written by: you, from the DOS build"]),
        ("1. one\n   two\n2. three\n", ["  1. one two", "  2. three"]),
        ("Text:\n\n    C:\\> VORTALIX 1 Z z\n\nmore\n",
         ["Text:", "", "    C:\\> VORTALIX 1 Z z", "", "more"]),
        ("word " * 30, [("word " * 16).strip(), ("word " * 14).strip()]),
        ("A \u2014 B \u00d7 2, 5 \u00b5s\n", ["A - B x 2, 5 \u00b5s"]),
    ]
    for markdown, expected in cases:
        got = dos_text.dos_text(markdown)
        want = ("\r\n".join(expected) + "\r\n").encode("cp437")
        if got != want:
            problems.append(f"DOS text of {markdown!r}:\n  {got!r}\nexpected\n  {want!r}")
    chosen = dos_text.dos_text("# A\n\na\n\n## B\n\nb\n\n# C\n\nc\n", ["B", "C"])
    if chosen != b"B\r\n=\r\n\r\nb\r\n\r\nC\r\n=\r\n\r\nc\r\n":
        problems.append(f"sections B and C: {chosen!r}")
    for markdown, titles in (("\u2603 snow\n", ()), ("    " + "x" * 80 + "\n", ()),
                             ("# A\n", ("missing",))):
        try:
            dos_text.dos_text(markdown, titles)
            problems.append(f"no error for {markdown!r} {titles}")
        except dos_text.DosTextError:
            pass
    return problems


def dos_lines(data, name, width):
    """The lines of DOS text `data`; problems when a line end is not CR LF or a line is
    wider than `width`."""
    problems = []
    if not data.endswith(b"\r\n"):
        problems.append(f"{name} does not end with CR LF")
    lines = data[:-2].split(b"\r\n") if data.endswith(b"\r\n") else data.split(b"\r\n")
    for number, line in enumerate(lines, 1):
        if b"\r" in line or b"\n" in line:
            problems.append(f"{name}, line {number}: a CR or LF outside a CR LF")
        if len(line) > width:
            problems.append(f"{name}, line {number}: {len(line)} columns, at most {width}")
    return lines, problems


def check_archive(path, dos_build):
    problems = []
    with zipfile.ZipFile(path) as archive:
        names = archive.namelist()
        if names != MEMBERS:
            return [f"the archive holds {names}, expected {MEMBERS}"]
        if archive.testzip() is not None:
            problems.append("a member's CRC does not match")
        data = {name: archive.read(name) for name in names}
    diz, found = dos_lines(data["FILE_ID.DIZ"], "FILE_ID.DIZ", 45)
    problems += found
    if len(diz) > 10:
        problems.append(f"FILE_ID.DIZ has {len(diz)} lines, at most 10")
    doc, found = dos_lines(data["VORTALIX.DOC"], "VORTALIX.DOC", 79)
    problems += found
    text = data["VORTALIX.DOC"].decode("cp437")
    for heading in ("The board guide", "The transfer batch", "Exit levels"):
        if f"\r\n{heading}\r\n" not in text:
            problems.append(f"VORTALIX.DOC has no heading {heading!r}")
    for mark in MARKDOWN:
        if mark in data["VORTALIX.DOC"]:
            problems.append(f"VORTALIX.DOC still holds markdown: {mark!r}")
    for batch in ("TRANSFER.BAT", "BOARD.BAT"):
        problems += dos_lines(data[batch], batch, 255)[1]
    for name, example in AS_IN_EXAMPLES.items():
        with open(os.path.join(ROOT, "examples", example), "rb") as f:
            if f.read() != data[name]:
                problems.append(f"{name} differs from examples/{example}")
    for program in ("VORTALIX.EXE", "ANSWER.EXE"):
        with open(os.path.join(dos_build, program), "rb") as f:
            if f.read() != data[program]:
                problems.append(f"{program} differs from the DOS build's")
        if not data[program].startswith(b"MZ"):
            problems.append(f"{program} is not an MZ program")
    return problems


def unpacked(path, work):
    """(drive C, drive D, C:\\BBS) in `work`, the archive unpacked into C:\\BBS as a sysop
    unpacks it into the board's directory."""
    c_dir, d_dir = os.path.join(work, "c"), os.path.join(work, "d")
    bbs = os.path.join(c_dir, "BBS")
    os.makedirs(bbs)
    os.makedirs(d_dir)
    with zipfile.ZipFile(path) as archive:
        archive.extractall(bbs)
    return c_dir, d_dir, bbs


LOG = (b"Z  5000 19200 bps 1678 cps   0 errors     0 1024 C:\\UP\\NEW.ZIP -1\r\n"
       b"z  15211 19200 bps 1650 cps   0 errors     0 1024 C:\\FILES\\OLD.ZIP -1\r\n")


def check_in_dosbox(path):
    """The archive's VORTALIX.EXE run from the board's directory it was unpacked into."""
    import dosbox_run  # noqa: E402

    work = tempfile.mkdtemp(prefix="vx-release-")
    try:
        c_dir, d_dir, bbs = unpacked(path, work)
        with open(os.path.join(bbs, "DSZ1.LOG"), "wb") as f:
            f.write(LOG)
        batch = ["@echo off", "cd \\BBS", "set PCEXPRESS=C:\\BBS", "set DSZLOG=C:\\BBS\\DSZ1.LOG"]
        batch += dosbox_run.exit_level_lines("C:\\BBS\\VORTALIX.EXE 1 Z z 6000 3000",
                                             "D:\\RC.TXT")
        result = dosbox_run.run(c_dir, d_dir, batch, timeout=120)
        problems = []
        if result.timed_out:
            problems.append("DOSBox did not end within its time")
        rc_path = os.path.join(d_dir, "RC.TXT")
        level = open(rc_path).read().strip() if os.path.exists(rc_path) else None
        if level != "0":
            problems.append(f"VORTALIX.EXE ended with level {level}, 0 expected; DOSBox's "
                            f"log:\n{result.log}")
        records = os.path.join(bbs, "PCETRANS.1")
        size = os.path.getsize(records) if os.path.exists(records) else None
        if size != 2 * 102:
            problems.append(f"PCETRANS.1 is {size} bytes, two records of 102 expected")
        if os.path.exists(os.path.join(bbs, "DSZ1.LOG")):
            problems.append("the log was not deleted")
        return problems
    finally:
        shutil.rmtree(work, ignore_errors=True)


SENT_LOG = (b"Z  5000 19200 bps 1678 cps   0 errors     0 1024 C:\\UP\\NEW.ZIP -1\r\n"
            b"z  15211 57600 bps 5100 cps   0 errors     0 1024 C:\\FILES\\OLD.ZIP -1\r\n")
# The protocol driver's stand-in: the log of a call in which the caller uploaded NEW.ZIP and
# downloaded OLD.ZIP.
PROTOCOL_BAT = b"@echo off\r\ncopy C:\\BBS\\SENT.LOG %DSZLOG%\r\n"
NODE_FILES = ["node", "{bbs}", "1", "--user-name", "JOHN DOE", "--time-left", "60",
              "--local-logon", "0", "--com-port", "1", "--ansi", "1"]
CALLER_SEES = [b"NEW.ZIP", b"OLD.ZIP", b"Total files U/L:     1"]


def conf_keys(data):
    """The sections and keys of a DOSBox configuration ([autoexec]'s lines are keys too)."""
    conf = configparser.ConfigParser(delimiters=("=",), comment_prefixes=("#",),
                                     allow_no_value=True, strict=False, interpolation=None)
    conf.read_string(data.decode("ascii"))
    return conf


def caller(port, received):
    """A caller on DOSBox's modem: it dials until a call is taken (the modem refuses calls
    while DTR is low, until BOARD.BAT's answering step), then reads until DOSBox ends."""
    import dosbox_run  # noqa: E402

    def call(proc, deadline):
        while not received and time.monotonic() < deadline and proc.poll() is None:
            conn = dosbox_run.connect(port, proc, deadline)
            if conn is None:
                return
            with conn:
                for chunk in dosbox_run.receive(conn, proc, deadline):
                    received.extend(chunk)
            time.sleep(0.2)
    return call


def check_board(path, vxhost):
    """The archive's board as a sysop tries it: DOSBOX.CONF's modem and speed, BOARD.BAT
    answering a caller and running TRANSFER.BAT, which records the call's files."""
    import dosbox_run  # noqa: E402

    work = tempfile.mkdtemp(prefix="vx-release-board-")
    try:
        c_dir, d_dir, bbs = unpacked(path, work)
        with open(os.path.join(bbs, "DOSBOX.CONF"), "rb") as f:
            keys = conf_keys(f.read())
        subprocess.run([vxhost] + [a.replace("{bbs}", bbs) for a in NODE_FILES], check=True,
                       stdout=subprocess.DEVNULL, timeout=60)
        for name, data in (("SENT.LOG", SENT_LOG), ("PROTOCOL.BAT", PROTOCOL_BAT)):
            with open(os.path.join(bbs, name), "wb") as f:
                f.write(data)
        serial1 = keys["serial"]["serial1"]
        port = int(serial1.rsplit(":", 1)[1])
        received = bytearray()
        result = dosbox_run.run(c_dir, d_dir, ["cd \\BBS", "call BOARD.BAT"],
                                cycles=keys["cpu"]["cycles"], serial1=serial1, timeout=240,
                                during=caller(port, received))
        problems = []
        if result.timed_out:
            problems.append("DOSBox did not end within its time")
        notes = os.path.join(bbs, "TRANSFER.TXT")
        found = open(notes, "rb").read() if os.path.exists(notes) else None
        if found != b"Node 1: transfer recorded.\r\n":
            problems.append(f"TRANSFER.TXT holds {found!r}, the complete run's note expected")
        records = os.path.join(bbs, "PCETRANS.1")
        size = os.path.getsize(records) if os.path.exists(records) else None
        if size != 2 * 102:
            problems.append(f"PCETRANS.1 is {size} bytes, two records of 102 expected")
        for text in CALLER_SEES:
            if text not in received:
                problems.append(f"the caller did not see {text!r}: {bytes(received)!r}")
        return problems
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dos-build", required=True)
    parser.add_argument("--out", required=True, help="the folder the archive is written to")
    parser.add_argument("--dosbox", action="store_true", help="run its VORTALIX.EXE")
    parser.add_argument("--board", metavar="VXHOST",
                        help="try its board behind DOSBox's modem (vxhost makes the node's files)")
    args = parser.parse_args()
    if (args.dosbox or args.board) and shutil.which("dosbox") is None:
        print("DOSBox is not installed (scripts/install-packages installs it)")
        return SKIPPED
    if args.board:
        import dosbox_run  # noqa: E402

        why = dosbox_run.enter_private_network()
        if why:
            print(f"no network namespace of its own for DOSBox's modem: {why}")
            return SKIPPED
    made = subprocess.run([os.path.join(ROOT, "scripts", "make-release"), "--out", args.out,
                           "--dos-build", args.dos_build], stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, text=True)
    if made.returncode != 0:
        print(f"make-release failed:\n{made.stderr}", file=sys.stderr)
        return 1
    path = made.stdout.strip()
    if args.board:
        problems, done = check_board(path, args.board), "its board answers a call and records it"
    elif args.dosbox:
        problems, done = check_in_dosbox(path), "its VORTALIX.EXE runs in DOSBox"
    else:
        problems = check_dos_text() + check_archive(path, args.dos_build)
        done = "as a file area wants it"
    for problem in problems:
        print(problem, file=sys.stderr)
    if not problems:
        print(f"{os.path.basename(path)}: {done}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

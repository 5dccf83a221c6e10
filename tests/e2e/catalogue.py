"""The catalogue of end-to-end cases (catalogue.json beside this file), for both runners:
run_catalogue.py runs each case with the Linux program, tests/dos/run_dosbox_tests.py
with VORTALIX.EXE in DOSBox and with the Linux program, and compares the two.

A case is one run of a program in a fresh directory that is drive C:

  name       unique, the case's name in every report
  program    "vortalix" (default) or "fault" (the door kit's fault program)
  args       the command line after the program's name
  env        the environment (an empty value leaves a variable unset; {dir}, the case's
             directory as a Linux path, only in a case for Linux alone)
  clock      the time of day at start (default: the catalogue's "clock")
  dirs       directories to make; files: {path: {"lines": [...]} | {"hex": ...} |
             {"text": ...} | {"records": [[up flag, path, name, cps, bytes, error
             flag], ...]} | {"transfer_log": n} | {"random": n, "seed": s}}, each with
             "at" as below to put bytes in (lines are ended with CR LF, and all of them
             repeated "times" times when given; records are the 102-byte transfer
             records at the host's offsets; a transfer log of n made-up lines, uploads
             and downloads in turn; random: n bytes made from the seed); vxhost: lists
             of vxhost arguments that make the host's files ({dir} is the case's
             directory); read_only: paths made read-only once all is laid out
  program_path  {"length": n}: the program runs from a path of n characters (its own
             path shows in the run-time error report); "{program}" in "lines", "rows"
             and "screen" stands for that path as the platform gives it
  caller     a caller on line at COM1: {"baud": the line rate} and, for a caller who
             hangs up, "hangs_up": {"after_bytes": n (DOSBox), "at": script time (the
             simulated PC)}; such a run must then end with whole records, fewer than the
             log's, and the log kept. tests/dos/run_dosbox_serial_tests.py runs these
             cases behind DOSBox's modem (the caller must receive the same bytes on both)
  level      the exit level both platforms must end with
  expect     what else must come out: "files": {path: a file as above, {"size": n}, or
             null for a file that must not be there (a log deleted)}, with the path's
             exact letter case, or {"unchanged": true} for the file as it was laid out,
             and {"at": {offset: hex}} for bytes at offsets (with "unchanged": the
             laid-out file with those bytes put in, longer where they lie past its end);
             "rows": regular expressions, each matching a whole row of the final screen
             (trailing blanks dropped); "screen": {row: regular expression for that
             row}, rows from 1; "lines": the whole screen's rows from row 1, the rest
             blank (a clock text's seconds may be one later on DOS); "cursor": [column,
             row]; "attrs": {row: the hex digits its attributes start with, or
             "row:column": those from that column on}; "stdout": lines that standard
             output ends with, "stdout_all": all its lines (but trailing empty ones),
             "caller_has": texts the caller receives, "stdout_has" and "stdout_lacks":
             texts it must and must not hold (these the Linux runner only: the DOS
             program writes its screen into video memory, not to standard output)
  platforms  only when one platform can express the case: ["linux"] or ["dos"], with
             "why" saying what the other cannot express
"""
import errno
import json
import os
import random
import re
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "dos"))

import screen  # noqa: E402
from dosbox_run import stop  # noqa: E402

CATALOGUE = os.path.join(HERE, "catalogue.json")
PLATFORMS = ("linux", "dos")
# The DOSBox runs have every serial port disabled; the Linux runs have none either, so that
# a case with a caller on line meets the same missing UART on both.
SERIAL_PORTS_OFF = {"PCSIM_COM1": "none", "PCSIM_COM2": "none"}


def say(text):
    print(text, flush=True)


def load(path=CATALOGUE):
    """The cases, each with its clock filled in; a case that names an unknown field or
    platform, or says neither why it is for one platform only, is an error."""
    with open(path) as f:
        doc = json.load(f)
    known = {"name", "program", "args", "env", "clock", "dirs", "files", "vxhost", "level",
             "expect", "platforms", "why", "caller", "read_only", "program_path"}
    names = set()
    for case in doc["cases"]:
        unknown = set(case) - known
        if unknown or case["name"] in names:
            raise ValueError(f"case {case['name']}: unknown fields {sorted(unknown)} "
                             "or a second case of that name")
        names.add(case["name"])
        if set(case.get("platforms", PLATFORMS)) - set(PLATFORMS) or \
                ("platforms" in case) != ("why" in case):
            raise ValueError(f"case {case['name']}: platforms without why, or unknown")
        case.setdefault("clock", doc.get("clock", "1996-03-02 09:05:07"))
    return doc["cases"]


def runs_on(case, platform):
    return platform in case.get("platforms", PLATFORMS)


# The transfer record's fields: offset of the path's length and text (80), of the name's
# (12), of the speed (16 bits) and the byte count (32 bits), little-endian.
RECORD_SIZE, PATH_AT, NAME_AT, CPS_AT, BYTES_AT, ERROR_AT = 102, 1, 82, 95, 97, 101


def transfer_record(up, path, name, cps, count, error):
    record = bytearray(RECORD_SIZE)
    record[0] = up
    for at, text, room in ((PATH_AT, path, 80), (NAME_AT, name, 12)):
        data = text.encode("cp437")
        record[at] = len(data)
        record[at + 1:at + 1 + min(len(data), room)] = data[:room]
    record[CPS_AT:CPS_AT + 2] = cps.to_bytes(2, "little")
    record[BYTES_AT:BYTES_AT + 4] = count.to_bytes(4, "little", signed=True)
    record[ERROR_AT] = error
    return bytes(record)


def transfer_log(lines):
    rows = []
    for i in range(lines):
        code = "hH"[i % 2]
        rows.append(f"{code} {1000 + i:6d} 19200 bps {1500 + i % 4000:4d} cps   0 errors"
                    f"     0 1024 C:\\FILES\\F{i:05d}.ZIP -1")
    return "".join(r + "\r\n" for r in rows).encode("ascii")


def file_bytes(spec):
    return with_bytes_at(plain_file_bytes(spec), spec.get("at", {}))


def plain_file_bytes(spec):
    if "transfer_log" in spec:
        return transfer_log(spec["transfer_log"])
    if "records" in spec:
        return b"".join(transfer_record(*fields) for fields in spec["records"])
    if "lines" in spec:
        return b"".join(line.encode("cp437") + b"\r\n"
                        for line in spec["lines"]) * spec.get("times", 1)
    if "hex" in spec:
        return bytes.fromhex(spec["hex"])
    if "random" in spec:
        return random.Random(spec["seed"]).randbytes(spec["random"])
    return spec["text"].encode("cp437")


def lay_out(case, directory, vxhost=None):
    for d in case.get("dirs", []):
        os.makedirs(os.path.join(directory, d), exist_ok=True)
    for args in case.get("vxhost", []):
        if not vxhost or not os.path.exists(vxhost):
            raise ValueError(f"the case needs vxhost, not built ({vxhost})")
        args = [a.replace("{dir}", directory) for a in args]
        subprocess.run([vxhost] + args, check=True, stdout=subprocess.DEVNULL, timeout=30)
    for name, spec in case.get("files", {}).items():
        path = os.path.join(directory, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(file_bytes(spec))
    for name in case.get("read_only", []):
        os.chmod(os.path.join(directory, name), 0o444)


def files_left(directory):
    """Every file under `directory` by its relative path, with "/" between directories and
    each name in the letter case it has on disk."""
    found = {}
    for base, _, names in os.walk(directory):
        for name in names:
            path = os.path.join(base, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, directory).replace(os.sep, "/")] = f.read()
    return found


# Tries at starting a program that is busy, 20 ms apart.
ETXTBSY_ATTEMPTS = 100


def run_bounded(command, cwd, env, timeout=60, out=None):
    """Runs a Linux program; its exit level and standard error, or None and why. Its
    standard output goes into the list `out` when one is given."""
    # A program copied just before (a case's program path) can be busy for a moment: a
    # process that another runner thread forked while the copy was open for writing holds
    # it until that process's own exec.
    for attempt in range(ETXTBSY_ATTEMPTS):
        try:
            proc = subprocess.Popen(command, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                                    stdout=subprocess.DEVNULL if out is None else subprocess.PIPE,
                                    stderr=subprocess.PIPE, start_new_session=True)
            break
        except OSError as e:
            if e.errno != errno.ETXTBSY or attempt + 1 == ETXTBSY_ATTEMPTS:
                raise
            time.sleep(0.02)
    try:
        got, err = proc.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        stop(proc)
        return None, f"{command[0]} did not end within {timeout} s"
    if proc.returncode < 0:
        return None, f"{command[0]} killed by signal {-proc.returncode}"
    if out is not None:
        out.append(got.decode("utf-8", "replace"))
    return proc.returncode, err.decode("utf-8", "replace")


# A caller on line for the simulated PC: carrier, DSR and CTS up from the start.
CALLER_ON_LINE = "0s dcd 1\n0s dsr 1\n0s cts 1\n"


def caller_line(case, work):
    """The simulated PC's COM1 for the case's caller: the machine's variables, with the
    caller's script and the capture of what it received in `work`."""
    caller = case["caller"]
    script = os.path.join(work, "caller.script")
    with open(script, "w") as f:
        hang_up = caller.get("hangs_up")
        f.write(CALLER_ON_LINE + (f"{hang_up['at']} dcd 0\n" if hang_up else ""))
    return {"PCSIM_TIME": "virtual", "PCSIM_COM1": f"16550A,baud={caller['baud']}",
            "PCSIM_LINE1": "script:" + script,
            "PCSIM_CAPTURE1": os.path.join(work, "caller.capture")}


def hang_up_problems(case, files):
    """A run cut short by the caller: whole records, fewer than the log's, the log kept."""
    log = next(p for p, spec in case["files"].items() if "transfer_log" in spec)
    lines = case["files"][log]["transfer_log"]
    size = len(files.get("BBS/PCETRANS.1", b""))
    problems = []
    if size % RECORD_SIZE != 0 or not 0 < size // RECORD_SIZE < lines:
        problems.append(f"PCETRANS.1 of {size} bytes after the hang-up, expected whole "
                        f"{RECORD_SIZE}-byte records, fewer than {lines}")
    if files.get(log) != transfer_log(lines):
        problems.append("the transfer log was not kept as it was")
    return problems


def run_linux(program, case, directory, screen_path, out=None, line=None):
    """The case's run of the Linux program in `directory`: its level and standard error
    (None and why when it did not end by itself); the screen goes to `screen_path`, the
    standard output into the list `out` when one is given, COM1 is `line` (the
    variables of caller_line) or none."""
    if not os.path.exists(program):
        return None, f"Linux program {program} not built"
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "PCSIM_SCREEN": screen_path,
           "PCSIM_CLOCK": case["clock"], "PCSIM_DRIVE_C": directory}
    env.update(line or SERIAL_PORTS_OFF)
    env.update({k: v.replace("{dir}", directory) for k, v in case.get("env", {}).items()})
    return run_bounded([program] + case["args"], directory, env, out=out)


def program_copy(program, length, directory, stem="vx"):
    """A copy of `program` in `directory` whose whole path is `length` characters long,
    its name `stem` and x's."""
    path = os.path.join(directory, stem)
    if len(path) >= length:
        raise ValueError(f"no room for a program path of {length} characters in {directory}")
    path += "x" * (length - len(path))
    shutil.copy2(program, path)
    return path


def host_screen(path):
    with open(path, encoding="utf-8") as f:
        return screen.from_host_dump(f.read())


def with_bytes_at(data, at):
    """`data` with each of `at`'s hex texts put in at its offset."""
    data = bytearray(data)
    for offset, text in at.items():
        offset, new = int(offset), bytes.fromhex(text)
        data.extend(bytes(max(0, offset + len(new) - len(data))))
        data[offset:offset + len(new)] = new
    return bytes(data)


def file_problems(expected, files, before):
    problems = []
    for path, spec in expected.items():
        if spec is None:
            if path in files:
                problems.append(f"{path} is there, expected none")
        elif path not in files:
            problems.append(f"{path} is not there (files: {sorted(files)})")
        elif "size" in spec and len(files[path]) != spec["size"]:
            problems.append(f"{path}: {len(files[path])} bytes, expected {spec['size']}")
        elif spec.get("unchanged"):
            want = with_bytes_at(before.get(path, b""), spec.get("at", {}))
            if files[path] != want:
                problems.append(f"{path}: {files[path].hex()}, expected {want.hex()}")
        elif "at" in spec:
            got = files[path]
            problems += [f"{path} at {o}: {got[int(o):int(o) + len(t) // 2].hex()}, "
                         f"expected {t}" for o, t in spec["at"].items()
                         if got[int(o):int(o) + len(t) // 2] != bytes.fromhex(t)]
        elif "size" in spec:
            pass
        elif files[path] != file_bytes(spec):
            problems.append(f"{path}: {files[path].hex()}, expected {file_bytes(spec).hex()}")
    return problems


def screen_problems(expect, scr, program):
    if scr is None:
        return []
    rows = [r.rstrip() for r in scr.rows]
    shown = "screen:\n" + "\n".join(rows).rstrip()

    def pattern(p):
        return p.replace("{program}", re.escape(program))

    problems = [f"no screen row {p!r}; {shown}" for p in expect.get("rows", [])
                if not any(re.fullmatch(pattern(p), r) for r in rows)]
    problems += [f"row {n}: {rows[int(n) - 1]!r}, expected {p!r}; {shown}"
                 for n, p in expect.get("screen", {}).items()
                 if not re.fullmatch(pattern(p), rows[int(n) - 1])]
    if "lines" in expect:
        want = [w.replace("{program}", program) for w in expect["lines"]]
        want += [""] * (screen.ROWS - len(want))
        problems += [f"row {n}: {got!r}, expected {w!r}"
                     for n, (got, w) in enumerate(zip(rows, want), 1)
                     if got != w and not screen.clock_texts_agree(w, got)]
    if "cursor" in expect and list(scr.cursor) != expect["cursor"]:
        problems.append(f"cursor at {list(scr.cursor)}, expected {expect['cursor']}")
    for at, want in expect.get("attrs", {}).items():
        row, _, column = at.partition(":")
        got = scr.attrs[int(row) - 1][2 * (int(column or 1) - 1):]
        if not got.startswith(want.upper()):
            problems.append(f"row {at}'s attributes {got}, expected {want}...")
    return problems


def stdout_problems(expect, out):
    if "stdout_all" in expect:
        lines = list(expect["stdout_all"])
        while lines and not lines[-1]:
            lines.pop()
        whole = "".join(line + "\n" for line in lines)
        if out != whole:
            return [f"standard output {out!r}, expected {whole!r}"]
    tail = "".join(line + "\n" for line in expect.get("stdout", []))
    problems = [] if out.endswith(tail) else [f"standard output ends {out[-len(tail) - 80:]!r}, "
                                              f"expected {tail!r}"]
    problems += [f"standard output lacks {t!r}" for t in expect.get("stdout_has", [])
                 if t not in out]
    return problems + [f"standard output holds {t!r}" for t in expect.get("stdout_lacks", [])
                       if t in out]


def expectation_problems(case, level, files, scr, out=None, received=None, before=None,
                         program=""):
    """What of the case's level and "expect" the run's level, files left ({path: bytes};
    `before`, those laid out), final screen (`program` the path the program ran from) and
    (when given) standard output and the caller's bytes do not show."""
    problems = []
    if "level" in case and level != case["level"]:
        problems.append(f"exit level {level}, expected {case['level']}")
    expect = case.get("expect", {})
    problems += file_problems(expect.get("files", {}), files, before or {})
    problems += screen_problems(expect, scr, program)
    if out is not None:
        problems += stdout_problems(expect, out)
    if received is not None:
        problems += [f"the caller did not receive {t!r}" for t in expect.get("caller_has", [])
                     if t.encode("cp437") not in received]
    if case.get("caller", {}).get("hangs_up"):
        problems += hang_up_problems(case, files)
    return problems


def report(name, problems, seconds):
    say(f"{'FAIL' if problems else 'ok  '} {name} ({seconds:.1f} s)")
    for p in problems:
        say("  " + p.replace("\n", "\n  "))

#!/usr/bin/env python3
"""The DOS build against the host build, case by case.

Builds VORTALIX.EXE and its helpers (cmake -S pc/dos), then runs every end-to-end case of
the catalogue (tests/e2e/catalogue.json) twice, each time in a fresh directory: with the
host build's program, and with VORTALIX.EXE in DOSBox, every case in one DOSBox session
(drive C mounted on the case's directory in turn, the exit level taken by a called batch,
the screen copied to a file per case). Both must end with the case's exit level and meet
its expectations, and leave the same files (the same names, byte for byte), and the same
final screen: characters, attributes and cursor, read from video memory after the DOS
run. The DOS clock is set to the case's clock, as PCSIM_CLOCK sets the host's; only the
seconds of a clock text may be one later on DOS (see screen.py).

Exit status 0 when every case agrees, 1 when one does not, 77 (skipped) when DOSBox is not
installed (scripts/install-packages installs it).

  tests/dos/run_dosbox_tests.py --host-bin build/converter/vortalix
  tests/dos/run_dosbox_tests.py --time-log 1000     # the timing figure of docs/dos-build.md
"""
import argparse
import concurrent.futures
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import dosbox_run  # noqa: E402
import screen  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

import catalogue  # noqa: E402

SKIPPED = 77
HELPERS = ("VORTALIX.EXE", "SCRDUMP.EXE", "CLOCK.EXE", "FAULT.EXE", "PROBE.EXE")
# The programs a case can run: the DOS file, and the host build's target of the same code.
PROGRAMS = {"vortalix": ("VORTALIX.EXE", os.path.join("converter", "vortalix")),
            "fault": ("FAULT.EXE", os.path.join("tests", "door_core", "fault_program",
                                                "door_fault_program"))}
# The host build's tool that makes the host's files for a case ("vxhost" in a case: lists
# of its arguments, {dir} standing for the case's directory).
VXHOST = os.path.join("tools", "hostfiles", "vxhost")
# Characters that a batch line cannot carry to the program (DOSBox's shell drops ESC and
# the other control characters; % < > | and quotes mean something to the shell).
BATCH_UNSAFE = set("%<>|\"") | {chr(c) for c in range(32)} | {chr(127)}


def build_host(build_dir):
    generator = ["-G", "Ninja"] if shutil.which("ninja") else []
    subprocess.run(["cmake", "-S", ROOT, "-B", build_dir, "-DCMAKE_BUILD_TYPE=RelWithDebInfo"]
                   + generator, check=True, stdout=subprocess.DEVNULL)
    targets = [os.path.basename(host) for _, host in PROGRAMS.values()] + ["vxhost"]
    subprocess.run(["cmake", "--build", build_dir, "--target"] + targets + ["-j", "2"],
                   check=True)
    return {name: os.path.join(build_dir, host) for name, (_, host) in PROGRAMS.items()}


def check_batch_text(case):
    # An empty value is fine ("set NAME=" leaves it unset, which the program takes the same
    # way); an empty argument cannot be written.
    for t in case["args"]:
        if t == "" or any(c in BATCH_UNSAFE or c.isspace() for c in t):
            raise ValueError(f"argument {t!r} cannot be given on a DOS command line")
    for t in case.get("env", {}).values():
        if any(c in BATCH_UNSAFE for c in t):
            raise ValueError(f"value {t!r} cannot be set in a batch file")


def clock_line(clock):
    """CLOCK.EXE's line that sets the DOS date and time to `clock` (YYYY-MM-DD HH:MM:SS)."""
    numbers = [int(v) for v in re.split(r"[- :]", clock)]
    return "D:\\CLOCK.EXE " + " ".join(str(n) for n in numbers)


def case_batch(case, index, c_dir):
    """The session's lines for one case: drive C mounted on the case's directory, the
    clock, the environment, the program, its level into D:\\R\\<n>.TXT and its screen into
    D:\\R\\<n>.BIN, and the environment cleared again."""
    env = case.get("env", {})
    lines = ["d:", "mount -u c", f'mount c "{c_dir}"', "c:", "cd \\", "cls",
             clock_line(case["clock"])]
    lines += [f"set {name}={value}" for name, value in env.items()]
    lines.append(" ".join(["D:\\" + case["dos_path"]] + case["args"]))
    lines += [f"call D:\\LEVEL.BAT D:\\R\\{index}.TXT", f"D:\\SCRDUMP.EXE D:\\R\\{index}.BIN"]
    lines += [f"set {name}=" for name in env]
    return lines


def dos_path(exe, length):
    """A path on drive D of `length` characters (at least 5 more than "D:\\" and `exe`)
    for `exe`, without the "D:\\": directories of P's, each name 8.3."""
    pad = length - len("D:\\") - len(exe) - 1
    parts = []
    while pad > 9:
        parts.append("P" * 8)
        pad -= 9
    parts += ["PPP", "PPPPP"] if pad == 9 else ["P" * max(pad, 1)]
    return "\\".join(parts) + "\\" + exe


def program_paths(host_bins, work):
    """Copies of the host programs in a short directory, and for each the DOS path of
    the same length under which the DOS program runs, so that the program's own path
    (argument 0, which the run-time error report shows) takes the same room on both
    screens and can be masked."""
    host_dir = tempfile.mkdtemp(prefix="vx", dir="/tmp" if os.path.isdir("/tmp") else None)
    paths = {}
    for name, (exe, _) in PROGRAMS.items():
        host = os.path.join(host_dir, exe)
        if os.path.exists(host_bins.get(name, "")):
            shutil.copy2(host_bins[name], host)
        paths[name] = (host, dos_path(exe, len(host)))
    return host_dir, paths


def case_program(case, paths, copies):
    """The host program's file and the DOS path for the case: the shared copies, or for a
    case with a program path of its own a copy and a DOS path of that length (one copy for
    each program and length)."""
    host_bin, path = paths[case.get("program", "vortalix")]
    if "program_path" not in case:
        return host_bin, path
    length = case["program_path"]["length"]
    name = case.get("program", "vortalix")
    return (catalogue.program_copy(host_bin, length, copies, stem=name[0]),
            dos_path(PROGRAMS[name][0], length))


def run_session(dos_build, cases, work):
    """Every case in one DOSBox session; for each case its level and screen, or None and
    why. Each case's drive C is work/dos/<n>, laid out before."""
    d_dir = os.path.join(work, "d")
    os.makedirs(os.path.join(d_dir, "R"))
    for name in HELPERS:
        shutil.copy(os.path.join(dos_build, name), d_dir)
    for dos_path in {c["dos_path"] for c in cases}:
        target = os.path.join(d_dir, *dos_path.split("\\"))
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copy(os.path.join(dos_build, os.path.basename(target)), target)
    dosbox_run.write_level_batch(os.path.join(d_dir, "LEVEL.BAT"))
    batch = ["@echo off"]
    for i, case in enumerate(cases):
        batch += case_batch(case, i, os.path.join(work, "dos", str(i)))
    batch.append("d:")
    result = dosbox_run.run(os.path.join(work, "dos"), d_dir, batch,
                            timeout=60 + 5 * len(cases))
    outcomes = []
    for i in range(len(cases)):
        try:
            with open(os.path.join(d_dir, "R", f"{i}.TXT"), "rb") as f:
                level = int(f.read().strip())
            with open(os.path.join(d_dir, "R", f"{i}.BIN"), "rb") as f:
                outcomes.append((level, screen.from_video_memory(f.read())))
        except (OSError, ValueError) as e:
            why = "DOSBox was stopped at its time limit" if result.timed_out else \
                f"DOSBox's log:\n{result.log[-1500:]}"
            outcomes.append((None, f"the session left no result ({e}); {why}"))
    return outcomes


def compare_files(host_files, dos_files):
    problems = []
    for name in sorted(set(host_files) | set(dos_files)):
        if name not in dos_files:
            problems.append(f"{name}: left by the host build only")
        elif name not in host_files:
            problems.append(f"{name}: left by the DOS build only")
        elif host_files[name] != dos_files[name]:
            problems.append(f"{name}: bytes differ\n  host {host_files[name].hex()}\n"
                            f"  dos  {dos_files[name].hex()}")
    return problems


def run_host(case, work, index, vxhost):
    """The case on the host build in work/host/<n>: level, screen and standard error."""
    directory = os.path.join(work, "host", str(index))
    os.makedirs(directory)
    catalogue.lay_out(case, directory, vxhost)
    case["host_before"] = catalogue.files_left(directory)
    screen_path = os.path.join(work, "host", f"{index}.screen")
    level, err = catalogue.run_linux(case["host_bin"], case, directory, screen_path)
    if level is None:
        return None, None, err
    return level, catalogue.host_screen(screen_path), err


def case_problems(case, host, dos, host_dir, dos_dir):
    """The differences between the two runs of a case and what either misses of it."""
    (host_level, host_screen, host_err), (dos_level, dos_screen) = host, dos
    if host_level is None:
        return [host_err]
    if dos_level is None:
        return [dos_screen]
    host_files, dos_files = catalogue.files_left(host_dir), catalogue.files_left(dos_dir)
    problems = []
    if host_level != dos_level:
        problems.append(f"exit level: host {host_level}, dos {dos_level}")
    for side, level, files, scr, before, program in (
            ("host", host_level, host_files, host_screen, case["host_before"],
             case["host_bin"]),
            ("dos", dos_level, dos_files, dos_screen, case["dos_before"],
             "D:\\" + case["dos_path"])):
        problems += [f"{side}: {p}" for p in catalogue.expectation_problems(
            case, level, files, scr, before=before, program=program)]
    problems += compare_files(host_files, dos_files)
    problems += screen.differences(screen.masked(host_screen, case["host_bin"]),
                                   screen.masked(dos_screen, "D:\\" + case["dos_path"]))
    if problems and host_err:
        problems.append(f"host's standard error: {host_err}")
    return problems


def run_cases(cases, paths, copies, args):
    """Every case: the host runs four at a time, the DOS runs in one session."""
    work = tempfile.mkdtemp(prefix="vx-dos-cases-")
    runnable, failed = [], 0
    for case in cases:
        try:
            host_bin, path = case_program(case, paths, copies)
            case = dict(case, host_bin=host_bin, dos_path=path)
            check_batch_text(case)
            directory = os.path.join(work, "dos", str(len(runnable)))
            shutil.rmtree(directory, ignore_errors=True)
            os.makedirs(directory)
            catalogue.lay_out(case, directory, args.vxhost)
            case["dos_before"] = catalogue.files_left(directory)
            runnable.append(case)
        except (ValueError, subprocess.SubprocessError, OSError) as e:
            failed += 1
            catalogue.report(case["name"], [f"case cannot be run: {e}"], 0)
    try:
        start = time.monotonic()
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            host_runs = list(pool.map(lambda ic: run_host(ic[1], work, ic[0], args.vxhost),
                                      enumerate(runnable)))
        dos_runs = run_session(args.dos_build, runnable, work)
        seconds = (time.monotonic() - start) / max(1, len(runnable))
        for i, case in enumerate(runnable):
            problems = case_problems(case, host_runs[i], dos_runs[i],
                                     os.path.join(work, "host", str(i)),
                                     os.path.join(work, "dos", str(i)))
            failed += bool(problems)
            catalogue.report(case["name"], problems, seconds)
        if failed and args.keep:
            catalogue.say(f"kept in {work}")
            work = None
    finally:
        if work:
            shutil.rmtree(work, ignore_errors=True)
    return failed, len(cases)


# The platform's own primitives, through PROBE.EXE: each run's arguments, its expected
# exit level, and rows (regular expressions) that its screen must show.
PROBE_RUNS = [
    ("42 alpha  beta", 42, [r"int0=(?P<int0>[0-9A-F]{4}:[0-9A-F]{4})", r"PROBE args=3",
                            r"\[D:\\PROBE\.EXE\]", r"\[42\]", r"\[alpha\]", r"\[beta\]",
                            r"PROBEVAR=Hello World", r"create=0 written=11 shared=\d+",
                            r"read=0 bytes=11 size=11",
                            r"find missing=18 find probe=0 open missing=2",
                            r"date=1996-3-2 dow=6 time=9:5",
                            r"model=\d+ c0=\d+ ticks>0=1 com1lsr=255",
                            r"tick calls>0=1 same entry=1", r"col=5 row=\d+ attr@cursor=47"]),
    # Faults reach the probe's handler by kind (PcFault: 0 division, 2 bad pointer); it
    # exits with 100 plus the kind.
    ("div0", 100, [r"int0=(?P<int0>[0-9A-F]{4}:[0-9A-F]{4})", r"FAULT 0"]),
    ("ud2", 102, [r"int0=(?P<int0>[0-9A-F]{4}:[0-9A-F]{4})", r"FAULT 2"]),
    ("bios 7", 0, [r"int0=(?P<int0>[0-9A-F]{4}:[0-9A-F]{4})", r"PROBE args=2",
                   r"read=0 bytes=11 size=11", r"tick calls>0=1 same entry=1",
                   r"col=5 row=\d+ attr@cursor=47"]),
]
PROBE_COLOURS = {"PROBE args=": "1E", "FAULT": "4F"}


def run_probe(dos_build):
    """Problems found by PROBE.EXE in DOSBox; every run must also find the divide vector as
    the first run found it, so a run that did not put it back at exit shows."""
    work = tempfile.mkdtemp(prefix="vx-dos-probe-")
    try:
        c_dir, d_dir = os.path.join(work, "c"), os.path.join(work, "d")
        os.makedirs(c_dir)
        os.makedirs(d_dir)
        for name in HELPERS:
            if os.path.exists(os.path.join(dos_build, name)):
                shutil.copy(os.path.join(dos_build, name), d_dir)
        batch = ["@echo off", "D:\\CLOCK.EXE 1996 3 2 9 5 7", "set PROBEVAR=Hello World"]
        for i, (args, _, _) in enumerate(PROBE_RUNS):
            batch.append("cls")
            batch += dosbox_run.exit_level_lines(f"D:\\PROBE.EXE {args}", f"D:\\RC{i}.TXT")
            batch.append(f"D:\\SCRDUMP.EXE D:\\S{i}.BIN")
        result = dosbox_run.run(c_dir, d_dir, batch)
        if result.timed_out:
            return ["DOSBox did not end within its time and was stopped"]
        problems = []
        vectors = set()
        for i, (args, level, rows) in enumerate(PROBE_RUNS):
            try:
                with open(os.path.join(d_dir, f"RC{i}.TXT")) as f:
                    got = int(f.read().strip())
                with open(os.path.join(d_dir, f"S{i}.BIN"), "rb") as f:
                    scr = screen.from_video_memory(f.read())
            except (OSError, ValueError) as e:
                problems.append(f"PROBE {args}: no result ({e})")
                continue
            if got != level:
                problems.append(f"PROBE {args}: exit level {got}, expected {level}")
            shown = [r.rstrip() for r in scr.rows]
            for pattern in rows:
                match = next((m for m in (re.fullmatch(pattern, r) for r in shown) if m), None)
                if match is None:
                    problems.append(f"PROBE {args}: no row {pattern!r}; screen:\n{scr.text()}")
                elif "int0" in match.groupdict():
                    vectors.add(match.group("int0"))
            for r, text in enumerate(shown):
                for start, attr in PROBE_COLOURS.items():
                    if text.startswith(start) and scr.attrs[r][:2] != attr:
                        problems.append(f"PROBE {args}: {start!r} in attribute "
                                        f"{scr.attrs[r][:2]}, expected {attr}")
        if len(vectors) > 1:
            problems.append(f"the divide vector changed from run to run: {sorted(vectors)}")
        return problems
    finally:
        shutil.rmtree(work, ignore_errors=True)


def time_log(dos_build, lines, cycles):
    """Seconds of DOS time that VORTALIX.EXE takes for a log of `lines` lines at a fixed
    cycles setting, measured with the DOS clock around the run (1/18.2 s resolution)."""
    work = tempfile.mkdtemp(prefix="vx-dos-time-")
    try:
        c_dir, d_dir = os.path.join(work, "c"), os.path.join(work, "d")
        os.makedirs(os.path.join(c_dir, "BBS"))
        os.makedirs(d_dir)
        with open(os.path.join(c_dir, "DSZ.LOG"), "wb") as f:
            for i in range(lines):
                code = "hH"[i % 2]
                f.write((f"{code} {1000 + i:6d} 19200 bps {1500 + i % 4000:4d} cps   0 errors"
                         f"     0 1024 C:\\FILES\\F{i:05d}.ZIP -1\r\n").encode())
        for name in HELPERS:
            shutil.copy(os.path.join(dos_build, name), d_dir)
        batch = ["@echo off", "cls", "set DSZLOG=DSZ.LOG", "set PCEXPRESS=C:\\BBS",
                 "D:\\CLOCK.EXE D:\\T0.TXT", "D:\\VORTALIX.EXE 1 h H 6000 3000",
                 "D:\\CLOCK.EXE D:\\T1.TXT"]
        result = dosbox_run.run(c_dir, d_dir, batch, cycles=f"fixed {cycles}", timeout=600)
        stamps = []
        for name in ("T0.TXT", "T1.TXT"):
            with open(os.path.join(d_dir, name)) as f:
                stamps.append(f.read().split()[1])
        records = os.path.getsize(os.path.join(c_dir, "BBS", "PCETRANS.1")) // 102

        def seconds(stamp):
            h, m, s = stamp.split(":")
            return int(h) * 3600 + int(m) * 60 + float(s)

        return seconds(stamps[1]) - seconds(stamps[0]), records, result.seconds
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--host-bin", help="the host build's program (default: build it in "
                        "build-dos-host)")
    parser.add_argument("--host-program", action="append", default=[], metavar="NAME=PATH",
                        help="the host build's file of another program a case runs "
                        "(fault=.../door_fault_program)")
    parser.add_argument("--vxhost", help="the host build's vxhost (default: beside the "
                        "host program's build)")
    parser.add_argument("--dos-build", default=os.path.join(ROOT, "build-dos"))
    parser.add_argument("--host-build", default=os.path.join(ROOT, "build-dos-host"))
    parser.add_argument("--cases", default=catalogue.CATALOGUE)
    parser.add_argument("-k", "--only", help="run only cases whose name contains this")
    parser.add_argument("--keep", action="store_true", help="keep the directories of "
                        "a session with a failing case")
    parser.add_argument("--time-log", type=int, metavar="LINES",
                        help="measure a log of LINES lines instead of running the cases")
    parser.add_argument("--cycles", type=int, default=20000,
                        help="fixed DOSBox cycles for --time-log")
    args = parser.parse_args()

    why = dosbox_run.missing()
    if why:
        catalogue.say(f"SKIPPED: {why}")
        return SKIPPED
    dosbox_run.build_dos(args.dos_build, HELPERS)

    if args.time_log:
        dos_seconds, records, wall = time_log(args.dos_build, args.time_log, args.cycles)
        catalogue.say(f"{args.time_log}-line log at cycles=fixed {args.cycles}: "
                      f"{dos_seconds:.2f} s of DOS time, {records} records ({wall:.1f} s for "
                      "the whole DOSBox run)")
        return 0

    if args.host_bin:
        host_bins = {name: os.path.join(os.path.dirname(os.path.abspath(args.host_bin)),
                                        "..", host)
                     for name, (_, host) in PROGRAMS.items()}
        host_bins["vortalix"] = os.path.abspath(args.host_bin)
    else:
        host_bins = build_host(args.host_build)
    if not args.vxhost:
        args.vxhost = os.path.normpath(os.path.join(os.path.dirname(host_bins["vortalix"]),
                                                    "..", VXHOST))
    for item in args.host_program:
        name, _, path = item.partition("=")
        host_bins[name] = os.path.abspath(path)
    # The cases with a caller run behind DOSBox's modem (run_dosbox_serial_tests.py).
    cases = [c for c in catalogue.load(args.cases) if catalogue.runs_on(c, "dos")
             and "caller" not in c and (not args.only or args.only in c["name"])]
    copies, paths = program_paths(host_bins, tempfile.gettempdir())
    failed = count = 0
    try:
        if not args.only or args.only in "platform_probe":
            count += 1
            start = time.monotonic()
            problems = run_probe(args.dos_build)
            failed += bool(problems)
            catalogue.report("platform_probe", problems, time.monotonic() - start)
        f, c = run_cases(cases, paths, copies, args)
        failed += f
        count += c
    finally:
        shutil.rmtree(copies, ignore_errors=True)
    catalogue.say(f"DOSBox: {count - failed} of {count} passed (the platform probe, and the "
                  "cases against the host build)")
    return 1 if failed else 0


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    sys.exit(main())

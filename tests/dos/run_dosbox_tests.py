#!/usr/bin/env python3
"""The DOS build against the host build, case by case.

Builds VORTALIX.EXE and its helpers (cmake -S pc/dos), then runs every end-to-end case of
cases.json twice, each time in a fresh directory: with the host build's program, and with
VORTALIX.EXE in DOSBox. Both must end with the case's exit level and leave the same files
(PCETRANS.<node>, the log or its absence, anything else) byte for byte, and the same final
screen: characters, attributes and cursor, read from video memory after the DOS run. The
DOS clock is set to the case's clock, as PCSIM_CLOCK sets the host's; only the seconds of a
clock text may be one later on DOS (see screen.py).

Exit status 0 when every case agrees, 1 when one does not, 77 (skipped) when DOSBox is not
installed and cannot be installed here.

  tests/dos/run_dosbox_tests.py --host-bin build/converter/vortalix
  tests/dos/run_dosbox_tests.py --time-log 1000     # the timing figure for the README
"""
import argparse
import json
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


def say(text):
    print(text, flush=True)


def ensure_dosbox():
    if dosbox_run.dosbox_path():
        return True
    if os.geteuid() == 0 and shutil.which("apt-get"):
        say("DOSBox is not installed; installing Debian's dosbox package")
        env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
        subprocess.run(["apt-get", "install", "-y", "-qq", "--no-install-recommends", "dosbox"],
                       env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not dosbox_run.dosbox_path():
            subprocess.run(["apt-get", "update", "-qq"], env=env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
            subprocess.run(["apt-get", "install", "-y", "-qq", "--no-install-recommends",
                            "dosbox"], env=env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
    return dosbox_run.dosbox_path() is not None


def prepare_networked(build_dir):
    """What the runs behind DOSBox's serial sockets need: DOSBox, a network namespace of
    their own and the DOS build. None when all is there, else why the runs are skipped."""
    if not ensure_dosbox():
        return "DOSBox (Debian package dosbox) is not installed and cannot be installed here"
    why = dosbox_run.enter_private_network()
    if why:
        return f"no network namespace of its own for DOSBox: {why}"
    build_dos(build_dir)
    return None


def build_dos(build_dir):
    generator = ["-G", "Ninja"] if shutil.which("ninja") else []
    subprocess.run(["cmake", "-S", os.path.join(ROOT, "pc", "dos"), "-B", build_dir]
                   + generator, check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir, "-j", "2"], check=True)
    for name in HELPERS:
        if not os.path.exists(os.path.join(build_dir, name)):
            sys.exit(f"{name} was not built in {build_dir}")


def build_host(build_dir):
    generator = ["-G", "Ninja"] if shutil.which("ninja") else []
    subprocess.run(["cmake", "-S", ROOT, "-B", build_dir, "-DCMAKE_BUILD_TYPE=RelWithDebInfo"]
                   + generator, check=True, stdout=subprocess.DEVNULL)
    targets = [os.path.basename(host) for _, host in PROGRAMS.values()] + ["vxhost"]
    subprocess.run(["cmake", "--build", build_dir, "--target"] + targets + ["-j", "2"],
                   check=True)
    return {name: os.path.join(build_dir, host) for name, (_, host) in PROGRAMS.items()}


def file_bytes(spec):
    if "lines" in spec:
        return b"".join(line.encode("cp437") + b"\r\n" for line in spec["lines"])
    if "hex" in spec:
        return bytes.fromhex(spec["hex"])
    return spec["text"].encode("cp437")


def lay_out(case, directory, vxhost=None):
    for args in case.get("vxhost", []):
        if not vxhost or not os.path.exists(vxhost):
            raise ValueError(f"the case needs vxhost, not built ({vxhost})")
        args = [a.replace("{dir}", directory) for a in args]
        subprocess.run([vxhost] + args, check=True, stdout=subprocess.DEVNULL, timeout=30)
    for d in case.get("dirs", []):
        os.makedirs(os.path.join(directory, d), exist_ok=True)
    for name, spec in case.get("files", {}).items():
        path = os.path.join(directory, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(file_bytes(spec))


def files_left(directory):
    """Every file under `directory` by its upper-case relative path (DOS names carry no
    case; DOSBox writes upper case)."""
    found = {}
    for base, _, names in os.walk(directory):
        for name in names:
            path = os.path.join(base, name)
            rel = os.path.relpath(path, directory).upper()
            with open(path, "rb") as f:
                found[rel] = f.read()
    return found


# The DOSBox runs of the cases have every serial port disabled (dosbox_run.CONFIG); the
# simulated PC of the host runs has none either, so that a case with a caller on line
# meets the same missing UART on both.
SERIAL_PORTS_OFF = {"PCSIM_COM1": "none", "PCSIM_COM2": "none"}


def run_host(host_bin, case, directory, clock, screen_path, timeout=30):
    if not os.path.exists(host_bin):
        return None, f"host program {host_bin} not built"
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "PCSIM_SCREEN": screen_path,
           "PCSIM_CLOCK": clock, "PCSIM_DRIVE_C": directory}
    env.update(SERIAL_PORTS_OFF)
    env.update(case.get("env", {}))
    proc = subprocess.Popen([host_bin] + case["args"], cwd=directory, env=env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, start_new_session=True)
    try:
        _, err = proc.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        dosbox_run.stop(proc)
        return None, "host program did not end within %d s" % timeout
    if proc.returncode < 0:
        return None, "host program killed by signal %d" % -proc.returncode
    return proc.returncode, err.decode("utf-8", "replace")


def check_batch_text(case):
    # An empty value is fine ("set NAME=" leaves it unset, which the program takes the same
    # way); an empty argument cannot be written.
    for t in case["args"]:
        if t == "" or any(c in BATCH_UNSAFE or c.isspace() for c in t):
            raise ValueError(f"argument {t!r} cannot be given on a DOS command line")
    for t in case.get("env", {}).values():
        if any(c in BATCH_UNSAFE for c in t):
            raise ValueError(f"value {t!r} cannot be set in a batch file")


def dos_batch(case, clock):
    date, time_of_day = clock.split()
    y, mo, d = (int(v) for v in date.split("-"))
    h, mi, s = (int(v) for v in time_of_day.split(":"))
    lines = ["@echo off", "cls", f"D:\\CLOCK.EXE {y} {mo} {d} {h} {mi} {s}"]
    for name, value in case.get("env", {}).items():
        lines.append(f"set {name}={value}")
    command = " ".join(["D:\\" + case["dos_path"]] + case["args"])
    lines += dosbox_run.exit_level_lines(command, "D:\\RC.TXT")
    lines.append("D:\\SCRDUMP.EXE D:\\SCREEN.BIN")
    return lines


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
        pad = len(host) - len("D:\\") - len(exe) - 1
        parts = []
        while pad > 9:
            parts.append("P" * 8)
            pad -= 9
        parts += ["PPP", "PPPPP"] if pad == 9 else ["P" * max(pad, 1)]
        paths[name] = (host, "\\".join(parts) + "\\" + exe)
    return host_dir, paths


def run_dos(dos_build, case, c_dir, d_dir, clock):
    for name in HELPERS:
        if os.path.exists(os.path.join(dos_build, name)):
            shutil.copy(os.path.join(dos_build, name), d_dir)
    exe = PROGRAMS[case.get("program", "vortalix")][0]
    program = os.path.join(d_dir, *case["dos_path"].split("\\"))
    os.makedirs(os.path.dirname(program), exist_ok=True)
    shutil.copy(os.path.join(dos_build, exe), program)
    result = dosbox_run.run(c_dir, d_dir, dos_batch(case, clock))
    if result.timed_out:
        return None, None, "DOSBox did not end within its time and was stopped"
    try:
        with open(os.path.join(d_dir, "RC.TXT"), "rb") as f:
            level = int(f.read().strip())
        with open(os.path.join(d_dir, "SCREEN.BIN"), "rb") as f:
            dos_screen = screen.from_video_memory(f.read())
    except (OSError, ValueError) as e:
        return None, None, f"DOSBox left no result ({e}); its log:\n{result.log}"
    return level, dos_screen, ""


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


def run_case(case, clock, paths, dos_build, keep, vxhost):
    work = tempfile.mkdtemp(prefix=f"vx-dos-{case['name']}-")
    host_bin, dos_path = paths[case.get("program", "vortalix")]
    case = dict(case, dos_path=dos_path)
    try:
        check_batch_text(case)
        host_dir, c_dir, d_dir = (os.path.join(work, n) for n in ("host", "dos_c", "dos_d"))
        for d in (host_dir, c_dir, d_dir):
            os.makedirs(d)
        lay_out(case, host_dir, vxhost)
        lay_out(case, c_dir, vxhost)
        host_screen_path = os.path.join(work, "host_screen.txt")
        host_level, host_err = run_host(host_bin, case, host_dir, clock, host_screen_path)
        if host_level is None:
            return [host_err]
        dos_level, dos_screen, dos_err = run_dos(dos_build, case, c_dir, d_dir, clock)
        if dos_level is None:
            return [dos_err]
        problems = []
        want = case.get("level")
        if host_level != dos_level:
            problems.append(f"exit level: host {host_level}, dos {dos_level}")
        if want is not None and (host_level != want or dos_level != want):
            problems.append(f"exit level {want} expected: host {host_level}, dos {dos_level}")
        problems += compare_files(files_left(host_dir), files_left(c_dir))
        try:
            with open(host_screen_path, encoding="utf-8") as f:
                host_screen = screen.from_host_dump(f.read())
            problems += screen.differences(screen.masked(host_screen, host_bin),
                                           screen.masked(dos_screen, "D:\\" + dos_path))
        except (OSError, ValueError) as e:
            problems.append(f"host screen dump unreadable: {e}; stderr: {host_err}")
        if problems and keep:
            problems.append(f"kept in {work}")
            work = None
        return problems
    finally:
        if work:
            shutil.rmtree(work, ignore_errors=True)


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
    parser.add_argument("--cases", default=os.path.join(HERE, "cases.json"))
    parser.add_argument("-k", "--only", help="run only cases whose name contains this")
    parser.add_argument("--keep", action="store_true", help="keep the directories of "
                        "failing cases")
    parser.add_argument("--time-log", type=int, metavar="LINES",
                        help="measure a log of LINES lines instead of running the cases")
    parser.add_argument("--cycles", type=int, default=20000,
                        help="fixed DOSBox cycles for --time-log")
    args = parser.parse_args()

    if not ensure_dosbox():
        say("SKIPPED: the DOS build's DOSBox tests need DOSBox (Debian package dosbox), "
            "which is not installed and cannot be installed here")
        return SKIPPED
    build_dos(args.dos_build)

    if args.time_log:
        dos_seconds, records, wall = time_log(args.dos_build, args.time_log, args.cycles)
        say(f"{args.time_log}-line log at cycles=fixed {args.cycles}: {dos_seconds:.2f} s of "
            f"DOS time, {records} records ({wall:.1f} s for the whole DOSBox run)")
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
    with open(args.cases) as f:
        doc = json.load(f)
    clock = doc.get("clock", "1996-03-02 09:05:07")
    copies, paths = program_paths(host_bins, tempfile.gettempdir())
    failed = 0
    count = 0
    try:
        if not args.only or args.only in "platform_probe":
            count += 1
            problems = run_probe(args.dos_build)
            failed += bool(problems)
            say(("FAIL" if problems else "ok  ") + " platform_probe")
            for p in problems:
                say("  " + p.replace("\n", "\n  "))
        f, c = run_cases(doc["cases"], clock, paths, args)
        failed += f
        count += c
    finally:
        shutil.rmtree(copies, ignore_errors=True)
    say(f"DOSBox: {count - failed} of {count} passed (the platform probe, and the cases "
        "against the host build)")
    return 1 if failed else 0


def run_cases(cases, clock, paths, args):
    failed = 0
    count = 0
    for case in cases:
        if args.only and args.only not in case["name"]:
            continue
        count += 1
        start = time.monotonic()
        try:
            problems = run_case(case, case.get("clock", clock), paths, args.dos_build,
                                args.keep, args.vxhost)
        except (ValueError, subprocess.SubprocessError, OSError) as e:
            problems = [f"case cannot be run: {e}"]
        took = time.monotonic() - start
        if problems:
            failed += 1
            say(f"FAIL {case['name']} ({took:.1f} s)")
            for p in problems:
                say("  " + p.replace("\n", "\n  "))
        else:
            say(f"ok   {case['name']} ({took:.1f} s)")
    return failed, count


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    sys.exit(main())

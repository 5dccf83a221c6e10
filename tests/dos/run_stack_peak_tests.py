#!/usr/bin/env python3
"""The deepest stack that VORTALIX.EXE uses, measured in DOSBox, against the stack built.

Every end-to-end case of cases.json that runs VORTALIX.EXE runs once more in one DOSBox
session, under STKPEAK.EXE (tests/dos/stack_peak): it paints all free memory, runs the
program with the case's arguments and reads back how much of the program's stack is no
longer paint. Each case must still end with its exit level. The deepest use over the
cases, plus what an interrupt that arrives at that point needs on top of it, times two
must fit in the stack that the build gives the program.

Exit status 0 when it fits, 1 when it does not or a run went wrong, 77 (skipped) when
DOSBox is not installed and cannot be installed here.

  tests/dos/run_stack_peak_tests.py --vxhost build/tools/hostfiles/vxhost
"""
import argparse
import json
import os
import re
import shutil
import signal
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(ROOT, "pc", "dos"))

import dosbox_run  # noqa: E402
import mz_exe  # noqa: E402
import run_dosbox_serial_tests as serial_run  # noqa: E402
import run_dosbox_tests as cases_run  # noqa: E402

SKIPPED = 77
PROGRAM = "VORTALIX.EXE"
FIXTURES = ("STKPEAK.EXE", "CLOCK.EXE", PROGRAM)
# The margin the stack is sized with: twice the deepest use measured.
MARGIN = 2
# The deepest of the end-to-end cases (the run-time error report of a conference read past
# the end of CONFER.CFG) once more with a caller on COM1, as run_dosbox_serial_tests.py's
# remote cases have one: the same case and what it adds on the line, named as they are.
REMOTE_REPORT = ("remote_57600_report_conference_past_end", 57600, "vortalix",
                 ["1", "z", "Z", "6000", "3000", "-", "-", "-", "-", "-N1"], None, 100, None)
REMOTE_REPORT_LOG = "z  5000 19200 bps 1678 cps   0 errors     0 1024 C:\\UPLOAD\\@CONFNAME@.Z -1\r\n"
REMOTE_REPORT_HOST_FILES = [["node", "{dir}/BBS", "1", "--conference", "5"],
                            ["confer", "{dir}/BBS/CONFER.CFG", "--name", "MAIN"],
                            ["confer", "{dir}/BBS/CONFER.CFG", "--name", "SECOND"]]
REPORT = re.compile(r"stack (\d+) deepest (\d+) end-sp (\d+) level (\d+)")
IRQ_REPORT = re.compile(r"interrupts deepest (\d+) in (\d+) out (\d+)")
# The README's row of the figures measured here (its table of the DOS program's figures).
README_ROW = "deepest stack use measured"
# IRQPEAK.EXE holds the input back at this many bytes, as the door does.
FLOW_FULL_MARK = 4000


def say(text):
    print(text, flush=True)


def stack_bounds(dos_build):
    """The program's stack as offsets in its data segment, from the linked program."""
    layout = mz_exe.Layout(os.path.join(dos_build, PROGRAM + ".elf"))
    return layout.stack_top - layout.stack, layout.stack_top


def case_lines(case, index, c_dir, bounds):
    env = case.get("env", {})
    lines = ["d:", "mount -u c", f'mount c "{c_dir}"', "c:", "cd \\", "cls",
             cases_run.dos_batch(dict(case, dos_path=PROGRAM), case["clock"])[2]]
    lines += [f"set {name}={value}" for name, value in env.items()]
    command = " ".join([f"D:\\STKPEAK.EXE D:\\R\\{index}.TXT {bounds[0]} {bounds[1]} "
                        f"D:\\{PROGRAM}"] + case["args"])
    lines += dosbox_run.exit_level_lines(command, f"D:\\R\\{index}L.TXT")
    lines += [f"set {name}=" for name in env]
    return lines


def stack_peak_line(report_name, bounds, program_line):
    """`program_line` (VORTALIX.EXE and its arguments) run under STKPEAK.EXE."""
    return (f"D:\\STKPEAK.EXE D:\\{report_name} {bounds[0]} {bounds[1]} "
            + program_line)


def outcome(report_path, level_path, want):
    """The deepest stack use that STKPEAK.EXE reported, or the problem found instead."""
    try:
        with open(report_path, encoding="ascii") as f:
            report = f.read()
        with open(level_path, encoding="ascii") as f:
            level = int(f.read().strip())
    except (OSError, ValueError) as e:
        return f"no result ({e})"
    found = REPORT.search(report)
    if found is None:
        return f"STKPEAK.EXE reported {report.strip()!r}"
    if int(found.group(4)) != level or (want is not None and level != want):
        return f"exit level {level} (reported {found.group(4)}), expected {want}"
    if int(found.group(2)) >= int(found.group(1)):
        return "no paint left at the stack's bottom: it overflowed, or was not painted"
    return int(found.group(2))


def measure_cases(cases, dos_build, vxhost, bounds, work):
    """Each case's deepest stack use in bytes, or the problem found instead."""
    d_dir = os.path.join(work, "d")
    os.makedirs(os.path.join(d_dir, "R"))
    for name in FIXTURES:
        shutil.copy(os.path.join(dos_build, name), d_dir)
    batch = ["@echo off"]
    for i, case in enumerate(cases):
        c_dir = os.path.join(work, "c", str(i))
        os.makedirs(c_dir)
        cases_run.check_batch_text(case)
        cases_run.lay_out(case, c_dir, vxhost)
        batch += case_lines(case, i, c_dir, bounds)
    batch.append("d:")
    result = dosbox_run.run(os.path.join(work, "c"), d_dir, batch,
                            timeout=60 + 5 * len(cases))
    outcomes = []
    for i, case in enumerate(cases):
        got = outcome(os.path.join(d_dir, "R", f"{i}.TXT"),
                      os.path.join(d_dir, "R", f"{i}L.TXT"), case.get("level"))
        if not isinstance(got, int):
            got += ("; DOSBox was stopped at its time limit" if result.timed_out else "")
        outcomes.append(got)
    return outcomes


def measure_remote(case, dos_build, vxhost, bounds, work):
    """A remote run behind DOSBox's modem (run_dosbox_serial_tests.py's), the door under
    STKPEAK.EXE: its deepest stack use, with the UART's interrupts on the program's stack."""
    name, _, _, args, log_lines, level, hang_up = case
    c_dir, d_dir = os.path.join(work, name, "c"), os.path.join(work, name, "d")
    os.makedirs(d_dir)
    os.makedirs(c_dir)
    for fixture in set(FIXTURES) | set(serial_run.FIXTURES):
        shutil.copy(os.path.join(dos_build, fixture), d_dir)
    serial_run.lay_out_remote(c_dir, log_lines, vxhost)
    if case is REMOTE_REPORT:
        cases_run.lay_out({"vxhost": REMOTE_REPORT_HOST_FILES,
                           "files": {"DSZ.LOG": {"text": REMOTE_REPORT_LOG}}}, c_dir, vxhost)
    program_line = " ".join([f"D:\\{PROGRAM}"] + args)
    batch = [stack_peak_line("STACK.TXT", bounds, line) if line == program_line else line
             for line in serial_run.remote_batch(case, PROGRAM)]
    received, problems = [], []
    result = dosbox_run.run(c_dir, d_dir, batch, serial1=serial_run.MODEM_LINE,
                            during=serial_run.modem_caller(received, problems, hang_up),
                            timeout=180)
    got = outcome(os.path.join(d_dir, "STACK.TXT"), os.path.join(d_dir, "RC.TXT"), level)
    if problems or result.timed_out or not received:
        return "; ".join(problems + ["DOSBox was stopped at its time limit"] * result.timed_out
                         + ["the caller received nothing"] * (not received))
    return got


def measure_interrupts(dos_build, work):
    """What an interrupt needs on top of the program's stack (IRQPEAK.EXE, on a UART with
    no line behind it), or the problem found instead."""
    c_dir, d_dir = os.path.join(work, "irq", "c"), os.path.join(work, "irq", "d")
    os.makedirs(c_dir)
    os.makedirs(d_dir)
    shutil.copy(os.path.join(dos_build, "IRQPEAK.EXE"), d_dir)
    batch = ["@echo off"] + dosbox_run.exit_level_lines("D:\\IRQPEAK.EXE D:\\IRQ.TXT",
                                                        "D:\\IRQL.TXT")
    dosbox_run.run(c_dir, d_dir, batch, serial1="dummy")
    try:
        with open(os.path.join(d_dir, "IRQ.TXT"), encoding="ascii") as f:
            report = f.read()
    except OSError as e:
        return f"no result ({e})"
    found = IRQ_REPORT.search(report)
    if found is None:
        return f"IRQPEAK.EXE reported {report.strip()!r}"
    deepest, held, left = (int(v) for v in found.groups())
    if held < FLOW_FULL_MARK or left != 0:
        return (f"the UART's interrupts did not carry the traffic: {held} bytes received, "
                f"{left} not sent")
    return deepest


def write_readme_row(readme, row):
    with open(readme, encoding="utf-8") as f:
        text = f.read()
    text, found = re.subn(r"^\| " + re.escape(README_ROW) + r" \|.*$", row, text, flags=re.M)
    if found != 1:
        sys.exit(f"{readme} has no row '| {README_ROW} | ...'")
    with open(readme, "w", encoding="utf-8") as f:
        f.write(text)
    say(f"{readme}: {row}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--dos-build", default=os.path.join(ROOT, "build-dos"))
    parser.add_argument("--vxhost", required=True, help="the host build's vxhost, which "
                        "makes the cases' host files")
    parser.add_argument("--cases", default=os.path.join(HERE, "cases.json"))
    parser.add_argument("-k", "--only", help="run only cases whose name contains this")
    parser.add_argument("--readme", help="write the measured figures into this README's "
                        "row of the deepest stack use")
    args = parser.parse_args()

    why = cases_run.prepare_networked(args.dos_build)
    if why:
        say(f"SKIPPED: {why}")
        return SKIPPED
    bounds = stack_bounds(args.dos_build)
    stack = bounds[1] - bounds[0]
    with open(args.cases) as f:
        doc = json.load(f)
    clock = doc.get("clock", "1996-03-02 09:05:07")
    cases = [dict(c, clock=c.get("clock", clock)) for c in doc["cases"]
             if c.get("program", "vortalix") == "vortalix"
             and (not args.only or args.only in c["name"])]
    remote = [c for c in serial_run.REMOTE_CASES + [REMOTE_REPORT]
              if c[2] == "vortalix" and (not args.only or args.only in c[0])]
    work = tempfile.mkdtemp(prefix="vx-dos-stack-")
    try:
        measured = list(zip((c["name"] for c in cases),
                            measure_cases(cases, args.dos_build, args.vxhost, bounds, work)))
        measured += [(c[0], measure_remote(c, args.dos_build, args.vxhost, bounds, work))
                     for c in remote]
        interrupt = measure_interrupts(args.dos_build, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    failed = 0
    for name, got in measured + [("an interrupt on top (IRQPEAK.EXE)", interrupt)]:
        if isinstance(got, int):
            say(f"ok   {name}: {got} bytes")
        else:
            failed += 1
            say(f"FAIL {name}: {got.replace(chr(10), chr(10) + '  ')}")
    depths = [(got, name) for name, got in measured if isinstance(got, int)]
    if not depths or not isinstance(interrupt, int):
        return 1
    deepest, where = max(depths)
    need = deepest + interrupt
    say(f"deepest stack use of {PROGRAM}: {deepest} bytes ({where}), and {interrupt} "
        f"for an interrupt there: {need} bytes; stack built {stack} bytes")
    if args.readme and not failed:
        write_readme_row(args.readme, f"| {README_ROW} | {need:,} bytes: {deepest:,} in "
                         f"{where}, {interrupt:,} for an interrupt on top |")
    if MARGIN * need > stack:
        say(f"FAIL: {MARGIN} x {need} bytes is more than the {stack}-byte stack")
        failed += 1
    return 1 if failed else 0


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    sys.exit(main())

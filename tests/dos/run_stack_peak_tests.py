#!/usr/bin/env python3
"""The deepest stack that VORTALIX.EXE uses, measured in DOSBox, against the stack built.

Every case of the catalogue (tests/e2e/catalogue.json) that runs VORTALIX.EXE in DOSBox
runs once more as run_dosbox_tests.py and run_dosbox_serial_tests.py run it (the cases
without a caller in one session, each case with a caller behind DOSBox's modem), the
program under STKPEAK.EXE (tests/dos/stack_peak): it paints all free memory, runs the
program with the case's arguments and reads back how much of the program's stack is no
longer paint. Each case must still end with its exit level. IRQPEAK.EXE measures what
an interrupt that arrives at the deepest point needs on top of it; twice the sum must fit
in the stack that the build gives the program.

Exit status 0 when it fits, 1 when it does not or a run went wrong, 77 (skipped) when
DOSBox is not installed or no network namespace can be made here.

  tests/dos/run_stack_peak_tests.py --vxhost build/tools/hostfiles/vxhost
"""
import argparse
import concurrent.futures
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
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

import catalogue  # noqa: E402
import dosbox_run  # noqa: E402
import mz_exe  # noqa: E402
import run_dosbox_serial_tests as serial_run  # noqa: E402
import run_dosbox_tests as cases_run  # noqa: E402

SKIPPED = 77
PROGRAM = "VORTALIX.EXE"
FIXTURES = ("STKPEAK.EXE", "IRQPEAK.EXE", "CLOCK.EXE", "SCRDUMP.EXE", PROGRAM)
# The margin the stack is sized with: twice the deepest use measured.
MARGIN = 2
REPORT = re.compile(r"stack (\d+) deepest (\d+) end-sp (\d+) level (\d+)")
IRQ_REPORT = re.compile(r"interrupts deepest (\d+) in (\d+) out (\d+)")
# The row of the figures measured here in docs/dos-build.md's table of the DOS program's.
README_ROW = "deepest stack use measured"
# IRQPEAK.EXE holds the input back at this many bytes, as the door does.
FLOW_FULL_MARK = 4000


def stack_bounds(dos_build):
    """The program's stack as offsets in its data segment, from the linked program."""
    layout = mz_exe.Layout(os.path.join(dos_build, PROGRAM + ".elf"))
    return layout.stack_top - layout.stack, layout.stack_top


def under_stack_peak(batch, args, report_name, bounds):
    """A harness's batch with its line that runs the program (VORTALIX.EXE and `args`)
    run under STKPEAK.EXE, which writes its report into D:\\`report_name`."""
    program_line = " ".join([f"D:\\{PROGRAM}"] + args)
    wrapped = [f"D:\\STKPEAK.EXE D:\\{report_name} {bounds[0]} {bounds[1]} {line}"
               if line == program_line else line for line in batch]
    if wrapped == batch:
        raise ValueError(f"the batch has no line {program_line!r}")
    return wrapped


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
    """Each case's deepest stack use in bytes, or the problem found instead: the cases in
    one session, as run_dosbox_tests.py runs them."""
    d_dir = os.path.join(work, "d")
    os.makedirs(os.path.join(d_dir, "R"))
    for name in FIXTURES:
        shutil.copy(os.path.join(dos_build, name), d_dir)
    dosbox_run.write_level_batch(os.path.join(d_dir, "LEVEL.BAT"))
    batch = ["@echo off"]
    for i, case in enumerate(cases):
        c_dir = os.path.join(work, "c", str(i))
        os.makedirs(c_dir)
        case = dict(case, dos_path=PROGRAM)
        cases_run.check_batch_text(case)
        catalogue.lay_out(case, c_dir, vxhost)
        batch += under_stack_peak(cases_run.case_batch(case, i, c_dir), case["args"],
                                  f"R\\{i}S.TXT", bounds)
    batch.append("d:")
    result = dosbox_run.run(os.path.join(work, "c"), d_dir, batch,
                            timeout=60 + 5 * len(cases))
    outcomes = []
    for i, case in enumerate(cases):
        got = outcome(os.path.join(d_dir, "R", f"{i}S.TXT"),
                      os.path.join(d_dir, "R", f"{i}.TXT"), case.get("level"))
        if not isinstance(got, int) and result.timed_out:
            got += "; DOSBox was stopped at its time limit"
        outcomes.append(got)
    return outcomes


def measure_remote(remote, case, dos_build, vxhost, bounds, work, port):
    """A case with a caller, behind DOSBox's modem as run_dosbox_serial_tests.py runs it,
    the door under STKPEAK.EXE: its deepest stack use, the UART's interrupts on its stack."""
    name, _, _, args, level, hang_up = remote
    c_dir, d_dir = os.path.join(work, name, "c"), os.path.join(work, name, "d")
    os.makedirs(d_dir)
    os.makedirs(c_dir)
    for fixture in set(FIXTURES) | set(serial_run.FIXTURES):
        shutil.copy(os.path.join(dos_build, fixture), d_dir)
    catalogue.lay_out(case, c_dir, vxhost)
    batch = under_stack_peak(serial_run.remote_batch(remote, PROGRAM, case["env"]), args,
                             "STACK.TXT", bounds)
    received, problems = [], []
    result = dosbox_run.run(c_dir, d_dir, batch, serial1=serial_run.modem(port),
                            during=dosbox_run.modem_caller(
                                received, problems, port,
                                hang_up["after_bytes"] if hang_up else None),
                            timeout=180)
    if result.timed_out:
        problems.append("DOSBox was stopped at its time limit")
    if not received:
        problems.append("the caller received nothing")
    return "; ".join(problems) if problems else \
        outcome(os.path.join(d_dir, "STACK.TXT"), os.path.join(d_dir, "RC.TXT"), level)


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
    catalogue.say(f"{readme}: {row}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--dos-build", default=os.path.join(ROOT, "build-dos"))
    parser.add_argument("--vxhost", required=True, help="the host build's vxhost, which "
                        "makes the cases' host files")
    parser.add_argument("--cases", default=catalogue.CATALOGUE)
    parser.add_argument("-k", "--only", help="run only cases whose name contains this")
    parser.add_argument("--readme", help="write the measured figures into this document's "
                        "row of the deepest stack use (docs/dos-build.md)")
    args = parser.parse_args()

    why = dosbox_run.prepare_networked(args.dos_build, FIXTURES + serial_run.FIXTURES)
    if why:
        catalogue.say(f"SKIPPED: {why}")
        return SKIPPED
    bounds = stack_bounds(args.dos_build)
    stack = bounds[1] - bounds[0]

    def chosen(case):
        return (catalogue.runs_on(case, "dos") and case.get("program", "vortalix")
                == "vortalix" and (not args.only or args.only in case["name"]))

    everything = catalogue.load(args.cases)
    cases = [c for c in everything if chosen(c) and "caller" not in c]
    remote = [(r, c) for r, c in serial_run.remote_cases() if chosen(c)]
    work = tempfile.mkdtemp(prefix="vx-dos-stack-")
    try:
        # A few DOSBox sessions at a time, each case with a caller on a modem port of its own.
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            local = pool.submit(measure_cases, cases, args.dos_build, args.vxhost, bounds,
                                work)
            calls = [pool.submit(measure_remote, r, c, args.dos_build, args.vxhost, bounds,
                                 work, serial_run.FIRST_PORT + i)
                     for i, (r, c) in enumerate(remote)]
            interrupts = pool.submit(measure_interrupts, args.dos_build, work)
            measured = list(zip((c["name"] for c in cases), local.result()))
            measured += [(r[0], call.result()) for (r, _), call in zip(remote, calls)]
            interrupt = interrupts.result()
    finally:
        shutil.rmtree(work, ignore_errors=True)
    failed = 0
    for name, got in measured + [("an interrupt on top (IRQPEAK.EXE)", interrupt)]:
        if isinstance(got, int):
            catalogue.say(f"ok   {name}: {got} bytes")
        else:
            failed += 1
            catalogue.say(f"FAIL {name}: {got.replace(chr(10), chr(10) + '  ')}")
    depths = [(got, name) for name, got in measured if isinstance(got, int)]
    if not depths or not isinstance(interrupt, int):
        return 1
    deepest, where = max(depths)
    need = deepest + interrupt
    catalogue.say(f"deepest stack use of {PROGRAM}: {deepest} bytes ({where}), and "
                  f"{interrupt} for an interrupt there: {need} bytes; stack built {stack} "
                  "bytes")
    if args.readme and not failed:
        write_readme_row(args.readme, f"| {README_ROW} | {need:,} bytes: {deepest:,} in "
                         f"{where}, {interrupt:,} for an interrupt on top |")
    if MARGIN * need > stack:
        catalogue.say(f"FAIL: {MARGIN} x {need} bytes is more than the {stack}-byte stack")
        failed += 1
    return 1 if failed else 0


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    sys.exit(main())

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
import run_dosbox_tests as cases_run  # noqa: E402

SKIPPED = 77
PROGRAM = "VORTALIX.EXE"
FIXTURES = ("STKPEAK.EXE", "CLOCK.EXE", PROGRAM)
# The margin the stack is sized with: twice the deepest use measured.
MARGIN = 2
REPORT = re.compile(r"stack (\d+) deepest (\d+) end-sp (\d+) level (\d+)")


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
        try:
            with open(os.path.join(d_dir, "R", f"{i}.TXT"), encoding="ascii") as f:
                report = f.read()
            with open(os.path.join(d_dir, "R", f"{i}L.TXT"), encoding="ascii") as f:
                level = int(f.read().strip())
        except (OSError, ValueError) as e:
            why = "DOSBox was stopped at its time limit" if result.timed_out else \
                f"DOSBox's log:\n{result.log[-1500:]}"
            outcomes.append(f"no result ({e}); {why}")
            continue
        found = REPORT.search(report)
        want = case.get("level")
        if found is None:
            outcomes.append(f"STKPEAK.EXE reported {report.strip()!r}")
        elif int(found.group(4)) != level or (want is not None and level != want):
            outcomes.append(f"exit level {level} (reported {found.group(4)}), "
                            f"expected {want}")
        elif int(found.group(2)) >= int(found.group(1)):
            outcomes.append("no paint left on the stack: it overflowed, or was not painted")
        else:
            outcomes.append(int(found.group(2)))
    return outcomes


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--dos-build", default=os.path.join(ROOT, "build-dos"))
    parser.add_argument("--vxhost", help="the host build's vxhost, for the cases that "
                        "make host files with it")
    parser.add_argument("--cases", default=os.path.join(HERE, "cases.json"))
    parser.add_argument("-k", "--only", help="run only cases whose name contains this")
    args = parser.parse_args()

    if not cases_run.ensure_dosbox():
        say("SKIPPED: the stack measurement needs DOSBox (Debian package dosbox), which is "
            "not installed and cannot be installed here")
        return SKIPPED
    cases_run.build_dos(args.dos_build)
    bounds = stack_bounds(args.dos_build)
    stack = bounds[1] - bounds[0]
    with open(args.cases) as f:
        doc = json.load(f)
    clock = doc.get("clock", "1996-03-02 09:05:07")
    cases = [dict(c, clock=c.get("clock", clock)) for c in doc["cases"]
             if c.get("program", "vortalix") == "vortalix"
             and (not args.only or args.only in c["name"])]
    work = tempfile.mkdtemp(prefix="vx-dos-stack-")
    try:
        outcomes = measure_cases(cases, args.dos_build, args.vxhost, bounds, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    failed = 0
    for case, outcome in zip(cases, outcomes):
        if isinstance(outcome, int):
            say(f"ok   {case['name']}: {outcome} bytes")
        else:
            failed += 1
            say(f"FAIL {case['name']}: {outcome.replace(chr(10), chr(10) + '  ')}")
    measured = [(o, c["name"]) for c, o in zip(cases, outcomes) if isinstance(o, int)]
    if not measured:
        say("no case measured")
        return 1
    deepest, where = max(measured)
    say(f"deepest stack use of {PROGRAM}: {deepest} bytes ({where}); "
        f"stack built {stack} bytes")
    if MARGIN * deepest > stack:
        say(f"FAIL: {MARGIN} x {deepest} bytes is more than the {stack}-byte stack")
        failed += 1
    return 1 if failed else 0


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    sys.exit(main())

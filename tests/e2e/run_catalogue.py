#!/usr/bin/env python3
"""The catalogue's cases with the Linux program: each in a fresh directory, its exit level,
files and screen checked against the case (catalogue.py says what a case holds).

  tests/e2e/run_catalogue.py --bin build/converter/vortalix --vxhost build/tools/hostfiles/vxhost
"""
import argparse
import concurrent.futures
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import catalogue  # noqa: E402
import dosbox_run  # noqa: E402


def run_case(case, programs, vxhost, keep):
    # A short directory: a Linux path in a case counts against DOS's 79 characters.
    work = tempfile.mkdtemp(prefix="vx")
    try:
        directory = os.path.join(work, "c")
        os.makedirs(directory)
        catalogue.lay_out(case, directory, vxhost)
        screen_path = os.path.join(work, "screen.txt")
        out = []
        line = catalogue.caller_line(case, work) if "caller" in case else None
        program = programs[case.get("program", "vortalix")]
        if "program_path" in case:
            program = catalogue.program_copy(program, case["program_path"]["length"], work)
        before = catalogue.files_left(directory)
        level, err = catalogue.run_linux(program, case, directory, screen_path, out, line)
        if level is None:
            return [err]
        try:
            scr = catalogue.host_screen(screen_path)
        except (OSError, ValueError) as e:
            return [f"screen dump unreadable: {e}; standard error: {err}"]
        received = None
        if line is not None:
            received = dosbox_run.capture_bytes(line["PCSIM_CAPTURE1"])
        problems = catalogue.expectation_problems(case, level, catalogue.files_left(directory),
                                                  scr, out[0], received, before, program)
        if problems and keep:
            problems.append(f"kept in {work}")
            work = None
        return problems
    finally:
        if work:
            shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--bin", required=True, help="the Linux vortalix")
    parser.add_argument("--program", action="append", default=[], metavar="NAME=PATH",
                        help="another program a case runs (fault=.../door_fault_program)")
    parser.add_argument("--vxhost", required=True)
    parser.add_argument("--cases", default=catalogue.CATALOGUE)
    parser.add_argument("-k", "--only", help="run only cases whose name contains this")
    parser.add_argument("--keep", action="store_true", help="keep failing cases' directories")
    args = parser.parse_args()
    programs = {"vortalix": os.path.abspath(args.bin)}
    for item in args.program:
        name, _, path = item.partition("=")
        programs[name] = os.path.abspath(path)
    cases = [c for c in catalogue.load(args.cases) if catalogue.runs_on(c, "linux")
             and (not args.only or args.only in c["name"])]
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        started = {c["name"]: time.monotonic() for c in cases}
        runs = [(c, pool.submit(run_case, c, programs, args.vxhost, args.keep)) for c in cases]
        for case, run in runs:
            try:
                problems = run.result()
            except (ValueError, OSError) as e:
                problems = [f"case cannot be run: {e}"]
            failed += bool(problems)
            catalogue.report(case["name"], problems, time.monotonic() - started[case["name"]])
    catalogue.say(f"Linux: {len(cases) - failed} of {len(cases)} cases passed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

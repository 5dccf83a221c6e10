#!/usr/bin/env python3
"""COM1's IRQ mask bit as the door found it, in DOSBox.

One DOSBox session runs VORTALIX.EXE twice with host files that say a caller is on COM1
(a UART with nothing behind it: the door opens the port, finds no carrier and closes it
again): first with IRQ 4 masked as DOSBox's BIOS leaves it, then after IUNMASK.EXE has
unmasked it, as a host with its own interrupt-driven serial driver has it. USTATE.EXE
reads port 21h (and the rest of the state a door must put back) before and after each
run: the mask bits and the vectors must be as before it, and the door must have reached
the UART (its FIFO step leaves the FIFO on).

Exit status 0 when both runs leave the state as found, 1 when not, 77 (skipped) when
DOSBox cannot be had.

  tests/dos/run_dosbox_irq_mask_test.py --vxhost build/tools/hostfiles/vxhost
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import dosbox_run  # noqa: E402

SKIPPED = 77
FIXTURES = ("USTATE.EXE", "IUNMASK.EXE", "VORTALIX.EXE")
NODE_FILES = ["node", "{dir}/BBS", "1", "--local-logon", "0", "--com-port", "1"]
DOOR = "D:\\VORTALIX.EXE 1 h H 6000 3000 - - - - -N1"
# The door's levels once it has opened the port: no carrier (99), or with a carrier no
# DSZLOG (254).
OPENED_LEVELS = ("99", "254")


def batch():
    lines = ["@echo off", "set PCEXPRESS=C:\\BBS", "D:\\USTATE.EXE D:\\S0.TXT"]
    lines += dosbox_run.exit_level_lines(DOOR, "D:\\RC0.TXT")
    lines += ["D:\\USTATE.EXE D:\\S1.TXT", "D:\\IUNMASK.EXE", "D:\\USTATE.EXE D:\\S2.TXT"]
    lines += dosbox_run.exit_level_lines(DOOR, "D:\\RC1.TXT")
    lines += ["D:\\USTATE.EXE D:\\S3.TXT"]
    return lines


def fields(snapshot):
    """USTATE's line as {label: [hex bytes]}."""
    found, label = {}, None
    for word in snapshot.split():
        if len(word) == 2 and all(c in "0123456789ABCDEF" for c in word) and label:
            found[label].append(word)
        else:
            label = word
            found[label] = []
    return found


def run_checks(dos_build, vxhost):
    work = tempfile.mkdtemp(prefix="vx-dos-irq-mask-")
    try:
        c_dir, d_dir = os.path.join(work, "c"), os.path.join(work, "d")
        os.makedirs(os.path.join(c_dir, "BBS"))
        os.makedirs(d_dir)
        subprocess.run([vxhost] + [a.replace("{dir}", c_dir) for a in NODE_FILES], check=True,
                       stdout=subprocess.DEVNULL, timeout=30)
        for name in FIXTURES:
            shutil.copy(os.path.join(dos_build, name), d_dir)
        result = dosbox_run.run(c_dir, d_dir, batch(), serial1="dummy", timeout=60)
        problems = ["DOSBox did not end within its time and was stopped"] \
            if result.timed_out else []
        texts = {}
        for name in ("S0", "S1", "S2", "S3", "RC0", "RC1"):
            try:
                with open(os.path.join(d_dir, name + ".TXT"), "rb") as f:
                    texts[name] = f.read().decode("ascii").strip()
            except OSError:
                texts[name] = ""
        problems += compare(texts)
        return problems
    finally:
        shutil.rmtree(work, ignore_errors=True)


def compare(texts):
    problems = []
    s = {name: fields(texts[name]) for name in ("S0", "S1", "S2", "S3")}
    if not all(s[name].get("masks") for name in s):
        return [f"USTATE reports missing: {texts}"]
    if int(s["S0"]["masks"][0], 16) & 0x10 == 0:
        problems.append(f"IRQ 4 unmasked at the start already: {texts['S0']}")
    if int(s["S2"]["masks"][0], 16) & 0x10 != 0:
        problems.append(f"IUNMASK left IRQ 4 masked: {texts['S2']}")
    for run, before, after in (("RC0", "S0", "S1"), ("RC1", "S2", "S3")):
        if texts[run] not in OPENED_LEVELS:
            problems.append(f"the door ended with {texts[run]!r}, not after opening the port")
        for label in ("masks", "irq3/irq4"):
            if s[before][label] != s[after][label]:
                problems.append(f"{label} not as found (IRQ 4 "
                                f"{'un' if before == 'S2' else ''}masked before):\n"
                                f"  before {texts[before]}\n  after  {texts[after]}")
        if s[after].get("fifo") != ["C0"]:
            problems.append(f"the door's FIFO step did not reach COM1: {texts[after]}")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--vxhost", required=True, help="the host build's vxhost")
    parser.add_argument("--dos-build", default=os.path.join(dosbox_run.ROOT, "build-dos"))
    args = parser.parse_args()
    why = dosbox_run.missing()
    if why:
        print(f"SKIPPED: {why}", flush=True)
        return SKIPPED
    dosbox_run.build_dos(args.dos_build, ["VORTALIX.EXE", "USTATE.EXE", "IUNMASK.EXE"])
    problems = run_checks(args.dos_build, os.path.abspath(args.vxhost))
    print(f"{'FAIL' if problems else 'ok  '} irq_mask_as_found", flush=True)
    for p in problems:
        print("  " + p.replace("\n", "\n  "), flush=True)
    return 1 if problems else 0


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    sys.exit(main())

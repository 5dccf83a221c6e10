#!/usr/bin/env python3
"""Runs the start-up code's processor check of VORTALIX.EXE as an 8086, an 80286 and a 386.

Builds the DOS program (cmake -S pc/dos) in the given folder and executes its code from
the entry on a small model of the processor that knows only the 8086 instructions the
check may use, each processor with its own rule for FLAGS bits 12-15 in real mode. An
8086 and an 80286 must be told "This program needs an 80386 or later." and end with level
1; a 386 must go on to the rest of the start-up code. On every path FLAGS must be back as
DOS left them. An instruction the model does not know (a 32-bit one, a 0Fh opcode, an
operand-size prefix) before that point fails the check: an older processor would crash.

Exit status 0 when every processor takes its path, 1 otherwise.
"""
import argparse
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "pc", "dos"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import mz_exe  # noqa: E402
from dosbox_run import build_dos  # noqa: E402

PROGRAM = "VORTALIX.EXE"
MESSAGE = b"This program needs an 80386 or later.\r\n"
ZERO_FLAG = 0x0040
# FLAGS as DOS leaves it (IF and the always-set bit 1), and what each processor makes of
# the bits a POPF loads: the 8086 keeps bits 12-15 set, the 80286 in real mode keeps them
# clear, the 386 keeps bit 15 clear.
DOS_FLAGS = 0x0202
PROCESSORS = {
    "8086": lambda flags: flags | 0xF000,
    "80286": lambda flags: flags & 0x0FFF,
    "386": lambda flags: flags & 0x7FFF,
}
# The most instructions the check may take before it ends or goes on.
STEPS = 100


class Machine:
    def __init__(self, code, entry, loads):
        self.code, self.loads = code, loads
        self.ip, self.stack, self.text = entry, [], b""
        self.regs = {"ax": 0, "dx": 0, "ds": 0x1234, "cs": 0}
        self.flags = loads(DOS_FLAGS)

    def byte(self):
        value = self.code[self.ip]
        self.ip += 1
        return value

    def word(self):
        return self.byte() | self.byte() << 8

    def alu(self, result, store=True):
        result &= 0xFFFF
        self.flags = (self.flags & ~ZERO_FLAG) | (ZERO_FLAG if result == 0 else 0)
        if store:
            self.regs["ax"] = result

    def jump(self, taken):
        offset = self.byte()
        if taken:
            self.ip += offset - 256 if offset >= 128 else offset

    def call_dos(self):
        ah, al = self.regs["ax"] >> 8, self.regs["ax"] & 0xFF
        if ah == 0x09:
            if self.regs["ds"] != self.regs["cs"]:
                raise ValueError("the text's segment is not the code segment")
            end = self.code.index(b"$", self.regs["dx"])
            self.text += self.code[self.regs["dx"]:end]
            return None
        if ah == 0x4C:
            return al
        raise ValueError(f"DOS function {ah:02X}h")

    def step(self):
        """One instruction; the exit level when the program ended, "on" when it went on."""
        at = self.ip
        op = self.byte()
        ax, flags_before = self.regs["ax"], self.flags
        if op == 0x9C:
            self.stack.append(self.flags)
        elif op == 0x9D:
            self.flags = self.loads(self.stack.pop())
        elif op in (0x50, 0x52, 0x0E):
            self.stack.append(self.regs[{0x50: "ax", 0x52: "dx", 0x0E: "cs"}[op]])
        elif op in (0x58, 0x5A, 0x1F):
            self.regs[{0x58: "ax", 0x5A: "dx", 0x1F: "ds"}[op]] = self.stack.pop()
        elif op == 0x89 and self.byte() == 0xD0:
            self.regs["ax"] = self.regs["dx"]
        elif op == 0x25:
            self.alu(ax & self.word())
        elif op == 0x0D:
            self.alu(ax | self.word())
        elif op == 0x3D:
            self.alu(ax - self.word(), store=False)
        elif op == 0xA9:
            self.alu(ax & self.word(), store=False)
        elif op in (0x74, 0x75):
            self.jump(bool(flags_before & ZERO_FLAG) == (op == 0x74))
        elif op == 0xB8:
            self.regs["ax"] = self.word()
        elif op == 0xBA:
            self.regs["dx"] = self.word()
        elif op == 0xB4:
            self.regs["ax"] = self.byte() << 8 | (ax & 0xFF)
        elif op == 0xCD and self.byte() == 0x21:
            return self.call_dos()
        elif op == 0xFA:
            return "on"  # CLI: the rest of the start-up code, which needs a 386
        else:
            raise ValueError(f"opcode {op:02X}h at {at:04X}h is not one the check may use")
        return None


def run(code, entry, loads):
    machine = Machine(code, entry, loads)
    try:
        for _ in range(STEPS):
            outcome = machine.step()
            if outcome is not None:
                return outcome, machine
    except (ValueError, IndexError) as error:
        return f"stopped: {error}", machine
    return "did not end", machine


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dos-build", default=os.path.join(ROOT, "build-dos"))
    args = parser.parse_args()

    build_dos(args.dos_build, ("VORTALIX.EXE",))
    layout = mz_exe.Layout(os.path.join(args.dos_build, PROGRAM + ".elf"))
    problems = []
    for name, loads in PROCESSORS.items():
        outcome, machine = run(layout.code, layout.entry, loads)
        want = ("on", b"") if name == "386" else (1, MESSAGE)
        if (outcome, machine.text) != want:
            problems.append(f"{name}: ended {outcome!r} having written {machine.text!r}; "
                            f"expected {want[0]!r} and {want[1]!r}")
        if machine.flags != loads(DOS_FLAGS):
            problems.append(f"{name}: FLAGS {machine.flags:04X}h, DOS left "
                            f"{loads(DOS_FLAGS):04X}h")
    for problem in problems:
        print(problem)
    print(f"{PROGRAM}: the processor check " + ("failed" if problems else
                                               "sends 8086 and 80286 away, lets a 386 on"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""VXFOSSIL.COM, the test FOSSIL, in DOSBox behind DOSBox's emulated modem.

Each case runs DOSBox once with COM1 on `serial1=modem listenport:<port>`, inside a network
namespace of its own (DOSBox's listening socket binds every interface), with a batch that
loads VXFOSSIL.COM and runs FOSCHECK.EXE, which calls interrupt 14h and writes what came
back into FOSCHECK.TXT. A TCP caller on 127.0.0.1 takes the call where a case needs one and
keeps every byte that reaches it.

Exit status 0 when every case passes, 1 when one fails, 77 (skipped) when DOSBox or a
network namespace is not available.

  tests/dos/run_fossil_tests.py --dos-build build-dos
"""
import argparse
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import dosbox_run  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(HERE))
SKIPPED = 77
NAMESPACE_MARK = "VX_FOSSIL_TEST_NAMESPACE"
MODEM_PORT = 5023
PROGRAMS = ("VXFOSSIL.COM", "FOSCHECK.EXE")


def say(text):
    print(text, flush=True)


def enter_own_network():
    """Runs this script again inside `unshare -n` with loopback up, once."""
    if os.environ.get(NAMESPACE_MARK) == "1":
        return
    if shutil.which("unshare") is None or shutil.which("ip") is None:
        say("unshare or ip is missing: no network namespace, skipped")
        sys.exit(SKIPPED)
    probe = subprocess.run(["unshare", "-n", "true"], stderr=subprocess.DEVNULL)
    if probe.returncode != 0:
        say("unshare -n is not permitted here: skipped")
        sys.exit(SKIPPED)
    env = dict(os.environ, **{NAMESPACE_MARK: "1"})
    command = ["unshare", "-n", "sh", "-c", 'ip link set lo up && exec "$0" "$@"',
               sys.executable, os.path.abspath(__file__)] + sys.argv[1:]
    sys.exit(subprocess.run(command, env=env).returncode)


def build_dos(build_dir):
    generator = ["-G", "Ninja"] if shutil.which("ninja") else []
    subprocess.run(["cmake", "-S", os.path.join(ROOT, "pc", "dos"), "-B", build_dir]
                   + generator, check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir, "-j", "2"], check=True,
                   stdout=subprocess.DEVNULL)


class Caller(threading.Thread):
    """A caller that dials the modem's port until it answers, then keeps what arrives
    until DOSBox closes the connection or the time is up."""

    def __init__(self, port, seconds):
        super().__init__(daemon=True)
        self.port = port
        self.deadline = time.monotonic() + seconds
        self.received = bytearray()
        self.connected = False

    def run(self):
        sock = None
        while sock is None and time.monotonic() < self.deadline:
            try:
                sock = socket.create_connection(("127.0.0.1", self.port), timeout=1)
            except OSError:
                time.sleep(0.2)
        if sock is None:
            return
        self.connected = True
        sock.settimeout(0.5)
        with sock:
            while time.monotonic() < self.deadline:
                try:
                    data = sock.recv(65536)
                except socket.timeout:
                    continue
                except OSError:
                    break
                if not data:
                    break
                self.received += data


def run_dosbox(dos_build, batch, caller_seconds=0, timeout=90):
    """Runs the batch in DOSBox; returns (FOSCHECK.TXT lines as word lists, the exit
    levels the batch recorded, the caller's bytes or None)."""
    with tempfile.TemporaryDirectory(prefix="vx-fossil-") as work:
        c_dir = os.path.join(work, "c")
        d_dir = os.path.join(work, "d")
        os.makedirs(c_dir)
        os.makedirs(d_dir)
        for name in PROGRAMS:
            shutil.copy(os.path.join(dos_build, name), d_dir)
        lines = []
        for i, line in enumerate(batch):
            lines += dosbox_run.exit_level_lines(line, f"D:\\RC{i}.TXT")
        caller = Caller(MODEM_PORT, caller_seconds) if caller_seconds else None
        if caller:
            caller.start()
        result = dosbox_run.run(c_dir, d_dir, lines, timeout=timeout,
                                serial1=f"modem listenport:{MODEM_PORT}")
        if caller:
            caller.join(timeout=caller_seconds + 5)
        if result.timed_out:
            raise AssertionError(f"DOSBox did not end within {timeout} s")
        levels = []
        for i in range(len(batch)):
            with open(os.path.join(d_dir, f"RC{i}.TXT"), "rb") as f:
                levels.append(int(f.read().strip() or b"-1"))
        report = {}
        path = os.path.join(c_dir, "FOSCHECK.TXT")
        if os.path.exists(path):
            with open(path, "rb") as f:
                for line in f.read().decode("ascii").splitlines():
                    words = line.split()
                    report[words[0]] = [int(w, 16) for w in words[1:] if w != ""] \
                        if words[0] != "timeout" else words[1:]
        return report, levels, (bytes(caller.received) if caller else None)


def check(condition, text):
    if not condition:
        raise AssertionError(text)


def case_info(dos_build):
    report, levels, _ = run_dosbox(dos_build, ["D:\\VXFOSSIL.COM", "D:\\FOSCHECK info"])
    check(levels == [0, 0], f"exit levels {levels}")
    check(report["signature"] == [0x1954, 0x1B], f"signature {report['signature']}")
    check(report["init"] == [0x1954], f"04h on COM1 gave {report['init']}")
    check(report["init-com2"] != [0x1954], "04h on COM2 (no UART in DOSBox) gave 1954h")
    check(report["init-port4"] != [0x1954], "04h on port 4 (not served) gave 1954h")
    status = report["status"][0]
    check(status & 0x6000 == 0x6000, f"03h {status:04X}: room and empty expected in AH")
    check(status & 0x0008 == 0x0008, f"03h {status:04X}: AL bit 3 must be set")
    check(status & 0x0080 == 0, f"03h {status:04X}: no carrier before a call")
    info = report["info"]
    check(info[0] == 0x13, f"1Bh copied {info[0]} bytes, 19 expected")
    block = info[1:]
    check(block[0:4] == [0x13, 0x00, 0x05, 0x01], f"1Bh head {block[0:4]}")
    check(block[8:18] == [0x00, 0x08, 0x00, 0x08, 0x00, 0x08, 0x00, 0x08, 80, 25],
          f"1Bh sizes and screen {block[8:18]}")
    check(block[18] >> 5 in range(8), "1Bh rate byte")
    check(block[19:21] == [0xFF, 0xFF], "1Bh wrote past its 19 bytes")
    short = report["info-short"]
    check(short[0] == 5 and short[1:6] == block[0:5] and short[6:] == [0xFF] * 16,
          f"1Bh with CX=5 {short}")
    check(report["nowait"] == [1], f"0Bh gave {report['nowait']}")
    check(report["wait"][0] & 0x2000, f"01h status {report['wait']}: room expected")
    after = report["status-after"][0]
    check(after & 0x0008, f"03h after the calls {after:04X}")


def case_no_fossil(dos_build):
    report, levels, _ = run_dosbox(dos_build, ["D:\\FOSCHECK info"])
    check(levels == [0], f"exit levels {levels}")
    check(report["signature"][0] != 0x1954, "the BIOS's entry carries a FOSSIL signature")
    check(report["init"] != [0x1954], "the BIOS answered 04h with 1954h")


def case_loaded_twice(dos_build):
    _, levels, _ = run_dosbox(dos_build, ["D:\\VXFOSSIL.COM", "D:\\VXFOSSIL.COM"])
    check(levels == [0, 1], f"exit levels {levels}: the second load must refuse")


def case_send(dos_build):
    count = 3000
    report, levels, received = run_dosbox(
        dos_build, ["D:\\VXFOSSIL.COM", f"D:\\FOSCHECK send {count}"], caller_seconds=80)
    check(levels == [0, 0], f"exit levels {levels}, report {report}")
    check(report["connected"][0] & 0x0080, "no carrier after the call was answered")
    check(report["status-purged"][0] & 0x0100 == 0, "0Ah left input in the buffer")
    expected = bytes(b for b in range(256) if b != 0x2B) * (count // 255 + 1)
    expected = expected[:count]
    check(received == expected,
          f"the caller received {len(received)} bytes, "
          f"first difference at {next((i for i, (a, b) in enumerate(zip(received, expected)) if a != b), min(len(received), count))}")


CASES = [("info", case_info), ("no FOSSIL", case_no_fossil),
         ("loaded twice", case_loaded_twice), ("send", case_send)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--dos-build", default=os.path.join(ROOT, "build-dos"))
    parser.add_argument("-k", "--only", help="run only cases whose name contains this")
    args = parser.parse_args()
    if dosbox_run.dosbox_path() is None:
        say("DOSBox is not installed: skipped")
        return SKIPPED
    enter_own_network()
    build_dos(args.dos_build)
    failed = 0
    for name, case in CASES:
        if args.only and args.only not in name:
            continue
        start = time.monotonic()
        try:
            case(args.dos_build)
            say(f"ok    {name} ({time.monotonic() - start:.1f} s)")
        except AssertionError as error:
            failed += 1
            say(f"FAIL  {name}: {error}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

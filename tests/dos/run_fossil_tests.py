"""VXFOSSIL.COM, the test FOSSIL, in DOSBox behind DOSBox's emulated modem.

Everything runs in a network namespace of its own with only loopback up (DOSBox's serial
sockets listen on every interface); the callers connect to 127.0.0.1.

- The FOSSIL itself: a batch loads VXFOSSIL.COM and runs FOSCHECK.EXE, which calls
  interrupt 14h and writes what came back into FOSCHECK.TXT (the signature beside the
  entry, 04h, the 03h status bits, the 1Bh block, the writes), and sends a pattern through
  the modem to a TCP caller, which must receive it whole.
- Remote runs through it: VXFOSSIL.COM loaded, the answering step of a BBS (ANSWER.EXE),
  then the door with a drop file whose PortDriverType is 3, then a wait until the FOSSIL's
  buffer has left (FOSCHECK drain), as the board would simply go on running. The caller
  must receive the same bytes as from the same run through the UART driver on the
  simulated PC. Without VXFOSSIL.COM the door ends with 134.

Exit status 0 when every case passes, 1 when one fails, 77 (skipped) when DOSBox or a
network namespace is not available.

  tests/dos/run_fossil_tests.py --host-build build --dos-build build-dos
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import dosbox_run  # noqa: E402
import run_dosbox_serial_tests as serial_runs  # noqa: E402
import run_dosbox_tests as cases_run  # noqa: E402

sys.path.insert(0, os.path.join(dosbox_run.ROOT, "tests", "e2e"))

import catalogue  # noqa: E402

SKIPPED = 77
PROGRAMS = ("VXFOSSIL.COM", "FOSCHECK.EXE", "ANSWER.EXE", "CLOCK.EXE")
# The cases run at once, each DOSBox's modem listening on a port of its own from here on.
FIRST_PORT = 6000


def read_report(path):
    """FOSCHECK.TXT as {name: [numbers]} ("timeout": the words after it)."""
    report = {}
    if os.path.exists(path):
        with open(path, "rb") as f:
            for line in f.read().decode("ascii").splitlines():
                words = line.split()
                report[words[0]] = (words[1:] if words[0] == "timeout"
                                    else [int(w, 16) for w in words[1:]])
    return report


def run_dosbox(dos_build, port, batch, with_caller=False, c_dir=None, timeout=120, setting=(),
               programs=PROGRAMS):
    """Runs each batch line in DOSBox after the `setting` lines, recording its exit level;
    returns (the FOSCHECK.TXT report, the exit levels, the bytes a caller on the modem
    received or None). With a caller the batch ends by keeping the call up until the
    caller has read everything (dosbox_run.end_of_call_lines)."""
    with tempfile.TemporaryDirectory(prefix="vx-fossil-") as work:
        c_dir = c_dir or os.path.join(work, "c")
        d_dir = os.path.join(work, "d")
        os.makedirs(c_dir, exist_ok=True)
        os.makedirs(d_dir)
        for name in programs:
            shutil.copy(os.path.join(dos_build, name), d_dir)
        lines = ["@echo off"] + list(setting)
        for i, line in enumerate(batch):
            lines += dosbox_run.exit_level_lines(line, f"D:\\RC{i}.TXT")
        if with_caller:
            lines += dosbox_run.end_of_call_lines("D:\\END.TXT")
        received, problems = [], []
        during = dosbox_run.modem_caller(received, problems, port) if with_caller else None
        result = dosbox_run.run(c_dir, d_dir, lines, timeout=timeout,
                                serial1=serial_runs.modem(port), during=during)
        if result.timed_out:
            raise AssertionError(f"DOSBox did not end within {timeout} s")
        check(not problems, "; ".join(problems))
        levels = []
        for i in range(len(batch)):
            path = os.path.join(d_dir, f"RC{i}.TXT")
            with open(path, "rb") as f:
                levels.append(int(f.read().strip() or b"-1"))
        if with_caller:
            end = dosbox_run.read_text(os.path.join(d_dir, "END.TXT"))
            check(end == "0", f"the call was not ended by the caller after the end mark: {end}")
        report = read_report(os.path.join(c_dir, "FOSCHECK.TXT"))
        return report, levels, (bytes(received) if with_caller else None)


def check(condition, text):
    if not condition:
        raise AssertionError(text)


def case_info(dos_build, port):
    report, levels, _ = run_dosbox(dos_build, port, ["D:\\VXFOSSIL.COM", "D:\\FOSCHECK info"])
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


def case_cts_resume(dos_build, port):
    # Reading the modem status for 03h takes the CTS change away from the interrupt that
    # was coming; the FOSSIL must send on by itself all the same.
    report, levels, _ = run_dosbox(dos_build, port, ["D:\\VXFOSSIL.COM", "D:\\FOSCHECK cts"])
    check(levels == [0, 0], f"exit levels {levels}")
    check(report["held"] == [1], f"0Bh gave {report['held']}")
    check(report["free-held"] == [0x07FF], f"held by CTS: {report['free-held']} free")
    check(report["status"][0] & 0x0010, f"03h {report['status'][0]:04X}: CTS expected")
    check(report["free-resumed"] == [0x0800],
          f"CTS back: {report['free-resumed']} free, the byte still waits")


def case_overrun(dos_build, port):
    # Every read of the line status clears its overrun bit, so each one must keep it.
    report, levels, _ = run_dosbox(dos_build, port, ["D:\\VXFOSSIL.COM", "D:\\FOSCHECK overrun"])
    check(levels == [0, 0], f"exit levels {levels}")
    check(report["first"] == [1] and report["second"] == [1], f"0Bh gave {report}")
    check(report["status"][0] & 0x0200, f"03h {report['status'][0]:04X}: overrun expected")
    check(report["status-again"][0] & 0x0200 == 0,
          f"03h {report['status-again'][0]:04X}: the overrun is reported once")


def case_no_fossil(dos_build, port):
    report, levels, _ = run_dosbox(dos_build, port, ["D:\\FOSCHECK info"])
    check(levels == [0], f"exit levels {levels}")
    check(report["signature"][0] != 0x1954, "the BIOS's entry carries a FOSSIL signature")
    check(report["init"] != [0x1954], "the BIOS answered 04h with 1954h")


def case_loaded_twice(dos_build, port):
    _, levels, _ = run_dosbox(dos_build, port, ["D:\\VXFOSSIL.COM", "D:\\VXFOSSIL.COM"])
    check(levels == [0, 1], f"exit levels {levels}: the second load must refuse")


def case_send(dos_build, port):
    count = 3000
    report, levels, received = run_dosbox(
        dos_build, port, [f"D:\\ANSWER.EXE 9600 {serial_runs.ANSWER_SECONDS}", "D:\\VXFOSSIL.COM",
                    f"D:\\FOSCHECK send {count}"], with_caller=True)
    check(levels == [0, 0, 0], f"exit levels {levels}, report {report}")
    check(report["connected"][0] & 0x0080, "no carrier after the call was answered")
    check(report["status-purged"][0] & 0x0100 == 0, "0Ah left input in the buffer")
    expected = bytes(b for b in range(256) if b != 0x2B) * (count // 255 + 1)
    expected = expected[:count]
    check(received == expected,
          f"the caller received {len(received)} bytes, "
          f"first difference at {next((i for i, (a, b) in enumerate(zip(received, expected)) if a != b), min(len(received), count))}")


# --- Remote runs through the FOSSIL ----------------------------------------------------

# name, line rate, log lines, VXFOSSIL.COM loaded, exit level.
REMOTE_CASES = [
    ("door 57600", 57600, 6, True, 0),
    ("door 2400", 2400, 3, True, 0),
    ("door without FOSSIL", 57600, 1, False, 134),
]
DOOR_ARGS = ["1", "h", "H", "6000", "3000", "-", "-", "-", "-", "-N1"]


def door_case(case, dos_build, port, vortalix, vxhost):
    name, baud, log_lines, loaded, level = case
    with tempfile.TemporaryDirectory(prefix="vx-fossil-door-") as work:
        host_dir, c_dir = os.path.join(work, "host"), os.path.join(work, "c")
        for directory in (host_dir, c_dir):
            serial_runs.lay_out_remote(directory, log_lines, vxhost)
        # The DOS run's drop file asks for the FOSSIL driver; the host's keeps the UART's.
        subprocess.run([vxhost, "drop", os.path.join(c_dir, "BBS", "PCEDOOR.DA1"),
                                  "--port-driver", "3"], check=True,
                                 stdout=subprocess.DEVNULL, timeout=30)
        host_case = (name, baud, "vortalix", DOOR_ARGS, 0, None)
        host_level, host_bytes, err = serial_runs.run_remote_host(host_case, vortalix,
                                                                  host_dir, work)
        check(host_level == 0, f"the UART run on the simulated PC ended with {host_level}: {err}")
        y, mo, d, h, mi, sec = serial_runs.CLOCK.replace("-", " ").replace(":", " ").split()
        setting = [f"set {k}={v}" for k, v in serial_runs.DOOR_ENV.items()]
        # The board answers first (as DOSBox's modem wants DTR up when the call comes in);
        # the FOSSIL is loaded before the door.
        batch = [f"D:\\ANSWER.EXE {baud} {serial_runs.ANSWER_SECONDS}"]
        batch += (["D:\\VXFOSSIL.COM"] if loaded else [])
        batch += [f"D:\\CLOCK.EXE {y} {mo} {d} {h} {mi} {sec}",
                  "D:\\VORTALIX.EXE " + " ".join(DOOR_ARGS)]
        if loaded:
            batch.append("D:\\FOSCHECK drain")
        _, levels, received = run_dosbox(dos_build, port, batch, with_caller=True, c_dir=c_dir,
                                         timeout=180, setting=setting,
                                         programs=PROGRAMS + ("VORTALIX.EXE",))
        door = levels[-2] if loaded else levels[-1]
        check(levels[0] == 0, f"the answering step failed: {levels}")
        check(door == level, f"the door ended with {door}, {level} expected (levels {levels})")
        if level != 0:
            check(b"NO CARRIER" not in received, "the caller was hung up")
            return
        check(levels[-1] == 0, f"the FOSSIL's buffer did not drain: {levels}")
        problems = serial_runs.compare_caller_bytes(
            serial_runs.masked_path(host_bytes, vortalix),
            serial_runs.masked_path(received, "D:\\VORTALIX.EXE"))
        check(not problems, "; ".join(problems))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--host-build", required=True, help="the host build's directory")
    parser.add_argument("--dos-build", default=os.path.join(cases_run.ROOT, "build-dos"))
    parser.add_argument("-k", "--only", help="run only cases whose name contains this")
    args = parser.parse_args()
    why = dosbox_run.prepare_networked(args.dos_build, PROGRAMS + ("VORTALIX.EXE",))
    if why:
        catalogue.say(f"SKIPPED: {why}")
        return SKIPPED
    host = os.path.abspath(args.host_build)
    vortalix = os.path.join(host, "converter", "vortalix")
    vxhost = os.path.join(host, cases_run.VXHOST)
    cases = [("info", case_info), ("no FOSSIL", case_no_fossil),
             ("loaded twice", case_loaded_twice), ("send", case_send),
             ("cts resume", case_cts_resume), ("overrun", case_overrun)]
    cases += [(case[0], lambda dos, port, case=case: door_case(case, dos, port, vortalix,
                                                               vxhost))
              for case in REMOTE_CASES]

    def problems_of(case, port):
        case(args.dos_build, port)
        return []

    chosen = [(name, lambda case=case, port=FIRST_PORT + i: problems_of(case, port))
              for i, (name, case) in enumerate(cases) if not args.only or args.only in name]
    failed = dosbox_run.run_at_once(chosen, catalogue.report)
    catalogue.say(f"{len(chosen) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The serial line in DOSBox against the simulated PC.

Everything runs in a network namespace of its own with only loopback up, because DOSBox's
serial sockets listen on every interface; this script's callers connect to 127.0.0.1.

- The UART probe: UPROBE.EXE drives DOSBox's emulated 16550A (COM1 a null modem, this
  script the partner at its other end), and the same program built for the simulated PC
  drives the 16550A model (the partner a line script). Both reports must agree line by
  line, except the lines listed in PROBE_DIFFERENCES, where each side must read what the
  table says, for the reason it gives; both must have sent the partner the same bytes.
- Remote runs: a door behind DOSBox's modem (serial1=modem). The batch first runs the
  answering step ANSWER.EXE as a BBS would (line rate, DTR and RTS up, ATS0=1, wait for
  carrier), while this script calls in; then the door runs with host files that say a
  caller is on COM1, between two USTATE.EXE snapshots of the UART, the 8259 masks and the
  COM vectors, which must agree. The same case runs on the simulated PC with a line script
  that holds carrier; both must end with the same level and leave the same files, and the
  caller must have received the same bytes (clock seconds may differ by one, as on the
  screen). A case with a hang-up closes the caller's connection after some bytes.
- The examples: examples/TRANSFER.BAT as it stands, behind DOSBox's modem as
  examples/dosbox.conf sets it up (its cycles and serial1 lines), after the answering
  step, with a stand-in for the protocol driver: a call whose driver wrote no log and
  one whose driver wrote a known log must each take their branch of the batch's ladder,
  leave the right records and send the caller what the simulated PC sends.

Exit status 0 when all agree, 1 when something does not, 77 (skipped) when DOSBox cannot
be had or no network namespace can be made here.

  tests/dos/run_dosbox_serial_tests.py --host-build build
  tests/dos/run_dosbox_serial_tests.py -k remote_2400     # only the checks so named
"""
import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import dosbox_run  # noqa: E402
import run_dosbox_tests as cases_run  # noqa: E402
import screen  # noqa: E402

sys.path.insert(0, os.path.join(dosbox_run.ROOT, "tests", "e2e"))

import catalogue  # noqa: E402

SKIPPED = 77
CLOCK = "1996-03-02 09:05:07"
FIXTURES = ("UPROBE.EXE", "ANSWER.EXE", "USTATE.EXE", "ISTACK.EXE", "CLOCK.EXE")
# The checks run at once, each DOSBox listening on a port of its own from here on.
FIRST_PORT = 5000

# --- The UART probe -------------------------------------------------------------------



def null_modem(port):
    return f"nullmodem port:{port} transparent:1"


# The probe's partner (see uart_probe.cpp): 'G' after the first 'R', 100 bytes 00h..63h
# after the 'S' that follows the 64-byte burst, 31h 32h 33h after 'O'.
PROBE_GO = b"G"
PROBE_BURST_OUT = 64
PROBE_BURST_IN = bytes(range(100))
PROBE_OVERRUN_IN = b"123"
# The same partner on the simulated PC, at times the probe's steps fit between: DSR and
# CTS up as DOSBox's transparent null modem has them, then the three answers.
PROBE_SCRIPT = f"""\
# the UART probe's partner
0s dsr 1
0s cts 1
1s send {PROBE_GO.hex()}
2s send {' '.join(f'{b:02x}' for b in PROBE_BURST_IN)}
3s send {' '.join(f'{b:02x}' for b in PROBE_OVERRUN_IN)}
"""
# Report lines on which the two UARTs differ, by the line's first word: what the
# simulated PC reads, what DOSBox reads, why, and whether the difference is the simulated
# PC's own (then the simulated PC reading what DOSBox reads passes too: the model was put
# right).
PROBE_DIFFERENCES = {
    "start": ("00 01 03 0B 60", "00 01 03 00 60",
              "the simulated PC starts COM1 as a BBS leaves it after answering a call "
              "(DTR, RTS and OUT2 on); DOSBox's BIOS leaves MCR at 0", False),
    "thre-irq": ("0 1 1 02", "0 0 1 02",
                 "DOSBox does not raise the interrupt line when OUT2 is turned on while "
                 "THR empty is pending; on a PC OUT2 gates the line, so the 8259 sees the "
                 "rising edge then", False),
    "msr/msr": ("30 30 F8 F0 0F 00", "30 30 F0 F0 0F 00",
                "DOSBox sets no delta-DCD when loopback turns DCD on (OUT2 on); the "
                "datasheet's delta bits follow the looped-back inputs", False),
}


def probe_partner(received, problems, port):
    """The probe's partner on DOSBox's null modem, as a `during` callback."""

    def partner(proc, deadline):
        conn = dosbox_run.connect(port, proc, deadline)
        if conn is None:
            problems.append("the probe's partner could not connect to DOSBox's null modem")
            return
        stage, burst = "ready", 0
        with conn:
            for byte in (b for chunk in dosbox_run.receive(conn, proc, deadline) for b in chunk):
                received.append(byte)
                if stage == "ready" and byte == ord("R"):
                    conn.sendall(PROBE_GO)
                    stage = "burst"
                elif stage == "burst" and not (burst == 0 and byte == ord("R")):
                    burst += 1
                    if burst > PROBE_BURST_OUT:
                        stage = "receive-ready" if byte == ord("S") else "lost"
                        if byte == ord("S"):
                            conn.sendall(PROBE_BURST_IN)
                elif stage == "receive-ready" and byte == ord("O"):
                    conn.sendall(PROBE_OVERRUN_IN)
                    stage = "done"

    return partner


def sent_by_probe(data):
    """The probe's bytes with its repeated first 'R' counted once: how often it asks
    depends on when the partner answers."""
    return re.sub(rb"^R+", b"R", bytes(data))


def run_probe_host(probe, work):
    script = os.path.join(work, "probe.script")
    capture = os.path.join(work, "probe.capture")
    with open(script, "w") as f:
        f.write(PROBE_SCRIPT)
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "PCSIM_TIME": "virtual",
           "PCSIM_COM1": "16550A", "PCSIM_LINE1": "script:" + script,
           "PCSIM_CAPTURE1": capture}
    level, err = catalogue.run_bounded([probe, "UPROBE.TXT"], work, env)
    if level != 0:
        return None, None, f"the probe on the simulated PC ended with {level}: {err}"
    with open(os.path.join(work, "UPROBE.TXT"), "rb") as f:
        report = f.read().decode("ascii")
    return report, dosbox_run.capture_bytes(capture), ""


def run_probe_dos(dos_build, work, port):
    c_dir, d_dir = os.path.join(work, "c"), os.path.join(work, "d")
    os.makedirs(c_dir)
    os.makedirs(d_dir)
    shutil.copy(os.path.join(dos_build, "UPROBE.EXE"), d_dir)
    received, problems = [], []
    result = dosbox_run.run(c_dir, d_dir, ["@echo off", "D:\\UPROBE.EXE D:\\UPROBE.TXT"],
                            serial1=null_modem(port),
                            during=probe_partner(received, problems, port), timeout=60)
    if result.timed_out:
        problems.append("DOSBox did not end within its time and was stopped")
    try:
        with open(os.path.join(d_dir, "UPROBE.TXT"), "rb") as f:
            report = f.read().decode("ascii")
    except OSError as e:
        return None, None, problems + [f"UPROBE.EXE left no report ({e})"]
    return report, bytes(received), problems


def report_lines(report):
    return {line.split()[0]: line for line in report.splitlines() if line.strip()}


def check_probe(probe, dos_build, port):
    work = tempfile.mkdtemp(prefix="vx-dos-uart-")
    try:
        host_report, host_sent, err = run_probe_host(probe, work)
        if host_report is None:
            return [err]
        dos_report, dos_sent, problems = run_probe_dos(dos_build, work, port)
        if dos_report is None:
            return problems
        host, dos = report_lines(host_report), report_lines(dos_report)
        if list(host) != list(dos):
            problems.append(f"the reports have different steps:\n  host {list(host)}\n"
                            f"  dos  {list(dos)}")
        for step in host:
            h, d = host[step], dos.get(step, "")
            if step in PROBE_DIFFERENCES:
                want_host, want_dos, reason, ours = PROBE_DIFFERENCES[step]
                host_right = h.endswith(" " + want_host) or (ours and h == d)
                if not host_right or not d.endswith(" " + want_dos):
                    problems.append(f"{step}: expected host ...{want_host} and DOSBox "
                                    f"...{want_dos} ({reason}):\n  host {h}\n  dos  {d}")
            elif h != d:
                problems.append(f"{step}:\n  host {h}\n  dos  {d}")
        if sent_by_probe(host_sent) != sent_by_probe(dos_sent):
            problems.append(f"bytes sent to the partner differ:\n  host {host_sent!r}\n"
                            f"  dos  {dos_sent!r}")
        if problems:
            problems.append("host report:\n" + host_report + "DOSBox report:\n" + dos_report)
        return problems
    finally:
        shutil.rmtree(work, ignore_errors=True)


def run_fixtures(dos_build, batch, names, port):
    """Runs `batch` in DOSBox with COM1 a null modem; the texts of D:\\<name>.TXT for each
    of `names` ("" for a file not written), and the problems of the run itself."""
    work = tempfile.mkdtemp(prefix="vx-dos-fixture-")
    try:
        c_dir, d_dir = os.path.join(work, "c"), os.path.join(work, "d")
        os.makedirs(c_dir)
        os.makedirs(d_dir)
        for name in FIXTURES:
            shutil.copy(os.path.join(dos_build, name), d_dir)
        result = dosbox_run.run(c_dir, d_dir, ["@echo off"] + batch, serial1=null_modem(port),
                                timeout=60)
        problems = ["DOSBox did not end within its time and was stopped"] \
            if result.timed_out else []
        texts = {}
        for name in names:
            try:
                with open(os.path.join(d_dir, name + ".TXT"), "rb") as f:
                    texts[name] = f.read().decode("ascii")
            except OSError:
                texts[name] = ""
        return texts, problems
    finally:
        shutil.rmtree(work, ignore_errors=True)


def check_interrupt_on_foreign_stack(dos_build, port):
    """COM1's interrupt arriving while the program runs on a stack in another segment (as
    DOS and the BIOS do) is handled on the entries' own stack, and the program leaves the
    UART, mask and vector as it found them."""
    batch = ["D:\\USTATE.EXE D:\\S0.TXT", "D:\\ISTACK.EXE D:\\ISTACK.TXT",
             "D:\\USTATE.EXE D:\\S1.TXT"]
    texts, problems = run_fixtures(dos_build, batch, ("S0", "ISTACK", "S1"), port)
    if texts["ISTACK"] != "foreign-stack irqs/own-stack 8 8\r\n":
        problems.append("8 interrupts, all on the entries' own stack, expected: "
                        + repr(texts["ISTACK"]))
    if texts["S0"] == "" or texts["S0"] != texts["S1"]:
        problems.append(f"state not put back:\n  before {texts['S0']}  after  {texts['S1']}")
    return problems


def check_fault_in_handler(dos_build, port):
    """A division by zero inside a UART interrupt handler on DOS: the program ends with
    the fault's level (100 plus PcFault::DivisionByZero, 0) after putting the UART, mask
    and vector back, and the interrupt is ended at the 8259, so the next program's COM1
    interrupts still arrive."""
    batch = ["D:\\USTATE.EXE D:\\S0.TXT"]
    batch += dosbox_run.exit_level_lines("D:\\UPROBE.EXE D:\\FAULT.TXT fault", "D:\\RC.TXT")
    batch += ["D:\\USTATE.EXE D:\\S1.TXT", "D:\\UPROBE.EXE D:\\NEXT.TXT local"]
    texts, problems = run_fixtures(dos_build, batch, ("S0", "RC", "FAULT", "S1", "NEXT"), port)
    if texts["RC"].strip() != "100" or not texts["FAULT"].endswith("fault 0\r\n"):
        problems.append(f"the fault in the handler: level {texts['RC'].strip()!r}, "
                        f"report:\n{texts['FAULT']}")
    if texts["S0"] == "" or texts["S0"] != texts["S1"]:
        problems.append(f"state not put back:\n  before {texts['S0']}  after  {texts['S1']}")
    want = "thre-irq out2-off/out2-on/ier-write/iir " + PROBE_DIFFERENCES["thre-irq"][1]
    if want not in texts["NEXT"].splitlines():
        problems.append(f"the next program's interrupt did not arrive ({want!r} "
                        f"expected):\n{texts['NEXT']}")
    return problems


# --- Remote runs behind DOSBox's modem --------------------------------------------------



def modem(port):
    return f"modem listenport:{port}"


# How long the answering step waits for the caller's ring, in seconds.
ANSWER_SECONDS = 30
NODE_FILES = ["node", "{dir}/BBS", "1", "--user-name", "JOHN DOE", "--time-left", "60",
              "--local-logon", "0", "--com-port", "1", "--ansi", "1"]
DOOR_ENV = {"PCEXPRESS": "C:\\BBS", "DSZLOG": "C:\\DSZ.LOG"}


def remote_cases():
    """The catalogue's cases with a caller, each as (name, baud, program, its arguments,
    exit level, the caller's hang-up or None) and the case itself."""
    return [((c["name"], c["caller"]["baud"], c.get("program", "vortalix"), c["args"],
              c["level"], c["caller"].get("hangs_up")), c)
            for c in catalogue.load() if "caller" in c]


def lay_out_remote(directory, log_lines, vxhost):
    os.makedirs(os.path.join(directory, "BBS"))
    subprocess.run([vxhost] + [a.replace("{dir}", directory) for a in NODE_FILES],
                   check=True, stdout=subprocess.DEVNULL, timeout=30)
    if log_lines is not None:
        with open(os.path.join(directory, "DSZ.LOG"), "wb") as f:
            f.write(catalogue.transfer_log(log_lines))


def run_remote_host(case, program, directory, work, door_env=DOOR_ENV):
    """The run on the simulated PC with the caller's script: level, the caller's bytes
    and standard error."""
    name, baud, _, args, _, hang_up = case
    caller = {"baud": baud, "hangs_up": hang_up} if hang_up else {"baud": baud}
    line = catalogue.caller_line({"caller": caller}, work)
    level, err = catalogue.run_linux(program, {"args": args, "clock": CLOCK, "env": door_env},
                                     directory, os.path.join(work, "host.screen"), line=line)
    if level is None:
        return None, None, err
    return level, dosbox_run.capture_bytes(line["PCSIM_CAPTURE1"]), err


def remote_batch(case, dos_path, door_env=DOOR_ENV):
    name, baud, _, args, _, _ = case
    y, mo, d, h, mi, s = (int(v) for v in re.split(r"[- :]", CLOCK))
    lines = ["@echo off", "cls"]
    lines += dosbox_run.exit_level_lines(f"D:\\ANSWER.EXE {baud} {ANSWER_SECONDS}",
                                         "D:\\ANSWER.TXT")
    lines += ["D:\\USTATE.EXE D:\\BEFORE.TXT", f"D:\\CLOCK.EXE {y} {mo} {d} {h} {mi} {s}"]
    lines += [f"set {k}={v}" for k, v in door_env.items()]
    lines += dosbox_run.exit_level_lines(" ".join(["D:\\" + dos_path] + args), "D:\\RC.TXT")
    lines.append("D:\\USTATE.EXE D:\\AFTER.TXT")
    return lines + dosbox_run.end_of_call_lines("D:\\END.TXT")


def run_remote_dos(case, dos_build, dos_path, c_dir, d_dir, port, door_env):
    for name in FIXTURES:
        shutil.copy(os.path.join(dos_build, name), d_dir)
    exe = cases_run.PROGRAMS[case[2]][0]
    target = os.path.join(d_dir, *dos_path.split("\\"))
    os.makedirs(os.path.dirname(target), exist_ok=True)
    shutil.copy(os.path.join(dos_build, exe), target)
    received, problems = [], []
    hang_up = case[5]["after_bytes"] if case[5] else None
    result = dosbox_run.run(c_dir, d_dir, remote_batch(case, dos_path, door_env),
                            serial1=modem(port),
                            during=dosbox_run.modem_caller(received, problems, port, hang_up),
                            timeout=180)
    if result.timed_out:
        problems.append("DOSBox did not end within its time and was stopped")
    found = {}
    for key in ("ANSWER", "RC", "BEFORE", "AFTER", "END"):
        try:
            with open(os.path.join(d_dir, key + ".TXT"), "rb") as f:
                found[key] = f.read().decode("ascii").strip()
        except OSError:
            found[key] = None
    if found["ANSWER"] != "0":
        problems.append(f"the answering step ended with {found['ANSWER']}; DOSBox's log:\n"
                        + result.log[-1500:])
    if found["END"] != "0":
        problems.append(f"the call was not ended by the caller after the end mark: "
                        f"{found['END']}")
    return found, bytes(received), problems


# The door turns the FIFO on (trigger level 8) before it opens the port and saves the
# UART, so the close puts back the FIFO as on: USTATE's FIFO bits read 00 before a door
# that found the FIFO off and C0 after it.
FIFO_BEFORE_AFTER = ("fifo 00", "fifo C0")


def state_kept(before, after):
    """Whether USTATE's snapshots after the door agree with those before it: the UART's
    registers, both 8259 masks and the COM vectors, and the FIFO as the door leaves it."""
    if not before or not after or FIFO_BEFORE_AFTER[0] not in before:
        return False
    return before.replace(*FIFO_BEFORE_AFTER) == after


def masked_path(data, text):
    return data.replace(text.encode("ascii"), b"#" * len(text))


def check_remote(remote, case, paths, dos_build, vxhost, port):
    """A catalogue case with a caller, on the simulated PC and behind DOSBox's modem: both
    must meet the case; the caller must receive the same bytes and both leave the same
    files, unless the caller hung up part way."""
    name, _, program, _, level, hang_up = remote
    host_program, dos_path = paths[program]
    work = tempfile.mkdtemp(prefix=f"vx-dos-{name}-")
    try:
        host_dir, c_dir, d_dir = (os.path.join(work, n) for n in ("host", "dos_c", "dos_d"))
        for directory in (host_dir, c_dir, d_dir):
            os.makedirs(directory)
        for directory in (host_dir, c_dir):
            catalogue.lay_out(case, directory, vxhost)
        host_level, host_bytes, err = run_remote_host(remote, host_program, host_dir, work,
                                                      case["env"])
        if host_level is None:
            return [err]
        found, dos_bytes, problems = run_remote_dos(remote, dos_build, dos_path, c_dir, d_dir,
                                                    port, case["env"])
        dos_level = int(found["RC"]) if found["RC"] else None
        if host_level != dos_level:
            problems.append(f"exit level: host {host_level}, dos {dos_level}")
        if not state_kept(found["BEFORE"], found["AFTER"]):
            problems.append(f"UART and interrupt state not as the door found it:\n"
                            f"  before {found['BEFORE']}\n  after  {found['AFTER']}")
        host_files, dos_files = catalogue.files_left(host_dir), catalogue.files_left(c_dir)
        for side, got, files, received in (("host", host_level, host_files, host_bytes),
                                           ("dos", dos_level, dos_files, dos_bytes)):
            problems += [f"{side}: {p}" for p in catalogue.expectation_problems(
                case, got, files, None, received=received)]
        if hang_up is None:
            problems += compare_caller_bytes(masked_path(host_bytes, host_program),
                                             masked_path(dos_bytes, "D:\\" + dos_path))
            problems += cases_run.compare_files(host_files, dos_files)
        if problems and err:
            problems.append(f"host's standard error: {err}")
        return problems
    finally:
        shutil.rmtree(work, ignore_errors=True)


def compare_caller_bytes(host, dos):
    h, d = host.decode("latin-1"), dos.decode("latin-1")
    if screen.clock_texts_agree(h, d):
        return []
    at = next((i for i in range(min(len(h), len(d))) if h[i] != d[i]), min(len(h), len(d)))
    return [f"the caller received {len(d)} bytes from DOSBox, {len(h)} on the simulated PC;"
            f" first difference at byte {at}:\n  host {host[max(0, at - 40):at + 40]!r}\n"
            f"  dos  {dos[max(0, at - 40):at + 40]!r}"]


# --- The examples: TRANSFER.BAT behind DOSBox's modem as examples/dosbox.conf sets it -----

EXAMPLES = os.path.join(cases_run.ROOT, "examples")
# The stand-in for the protocol driver, C:\BBS\PROTOCOL.BAT as TRANSFER.BAT calls it: it
# writes the log that D:\SENT.LOG holds, or none when there is none (no file moved).
DRIVER_STAND_IN = ("PROTOCOL.BAT", ["@echo off",
                                    "if exist D:\\SENT.LOG copy D:\\SENT.LOG %DSZLOG%"])
# What the driver logged: a file received (the caller uploaded it), one sent at a speed
# above the example's limit, a failed one and one of no bytes, which is dropped.
SENT_LOG = (b"Z  5000 19200 bps 1678 cps   0 errors     0 1024 C:\\UP\\NEW.ZIP -1\r\n"
            b"z 12000 38400 bps 9600 cps   0 errors     0 1024 C:\\FILES\\OLD.ZIP -1\r\n"
            b"E   700 19200 bps   99 cps   3 errors     0 1024 C:\\UP\\BAD.ZIP -1\r\n"
            b"z     0 19200 bps    0 cps   0 errors     0 1024 C:\\FILES\\NONE.ZIP -1\r\n")
# The records PCETRANS.1 must hold for it: up flag, error flag, bytes, cps, path.
SENT_RECORDS = [(1, 0, 5000, 1678, "C:\\UP\\NEW.ZIP"),
                (0, 0, 12000, 3000, "C:\\FILES\\OLD.ZIP"),
                (1, 1, 700, 99, "C:\\UP\\BAD.ZIP")]
# An earlier call's log and records, which the batch must not let count again.
STALE_LOG = b"Z  9999 19200 bps 1000 cps   0 errors     0 1024 C:\\UP\\STALE.ZIP -1\r\n"
STALE_RECORDS = bytes(102)
# The two runs of the batch and the note each must leave: the first with no log from
# the driver, the second with SENT_LOG.
BATCH_NOTES = ["Node 1: 253 no transfer log, nothing recorded.", "Node 1: transfer recorded."]
BATCH_BAUD = 57600
# What the caller must see of the two runs: the message of the first, the files and the
# totals of the second.
CALLER_SEES = [b"File NOT found: C:\\BBS\\DSZ1.LOG!", b"NEW.ZIP", b"OLD.ZIP", b"BAD.ZIP",
               b"Total of bytes :      17000"]


def example_settings():
    """The keys of examples/dosbox.conf by section: {"cpu": {"cycles": ...}, ...}."""
    settings, section = {}, None
    with open(os.path.join(EXAMPLES, "dosbox.conf")) as f:
        for line in f:
            line = line.strip()
            if line.startswith("[") and line.endswith("]"):
                section = settings.setdefault(line[1:-1], {})
            elif section is not None and "=" in line and not line.startswith("#"):
                key, _, value = line.partition("=")
                section[key.strip()] = value.strip()
    return settings


def example_command(batch):
    """The converter's arguments and environment as TRANSFER.BAT gives them: its SET
    lines and the VORTALIX.EXE line, with %NAME% expanded."""
    env = {}

    def expand(text):
        return re.sub(r"%(\w+)%", lambda m: env.get(m.group(1).upper(), ""), text)

    for line in batch.decode("ascii").splitlines():
        words = line.split()
        if len(words) > 1 and words[0].lower() == "set" and "=" in line:
            name, _, value = line.split(None, 1)[1].partition("=")
            env[name.upper()] = expand(value)
        elif words and words[0].upper().endswith("\\VORTALIX.EXE"):
            return [expand(w) for w in words[1:]], env
    raise ValueError("examples/TRANSFER.BAT has no VORTALIX.EXE line")


def transfer_records(data):
    """(up flag, error flag, bytes, cps, path) of each 102-byte record."""
    return [(r[0], r[101], int.from_bytes(r[97:101], "little", signed=True),
             int.from_bytes(r[95:97], "little"), r[2:2 + r[1]].decode("cp437"))
            for r in (data[i:i + 102] for i in range(0, len(data), 102))]


def lay_out_example(directory, vxhost):
    lay_out_remote(directory, None, vxhost)
    with open(os.path.join(directory, "BBS", "DSZ1.LOG"), "wb") as f:
        f.write(STALE_LOG)
    with open(os.path.join(directory, "BBS", "PCETRANS.1"), "wb") as f:
        f.write(STALE_RECORDS)


def example_batch():
    """RUN.BAT: the board's answering step, then TRANSFER.BAT twice, the first time with
    no log from the driver, the second with SENT_LOG; what the first leaves of
    PCETRANS.1 is copied to D:\\AFTER1.DAT. USTATE.EXE takes the port's state before and
    after."""
    y, mo, d, h, mi, s = (int(v) for v in re.split(r"[- :]", CLOCK))
    clock = f"D:\\CLOCK.EXE {y} {mo} {d} {h} {mi} {s}"
    lines = ["@echo off", "cls"]
    lines += dosbox_run.exit_level_lines(f"D:\\ANSWER.EXE {BATCH_BAUD} {ANSWER_SECONDS}",
                                         "D:\\ANSWER.TXT")
    lines += ["D:\\USTATE.EXE D:\\BEFORE.TXT", "cd \\BBS", clock, "call C:\\BBS\\TRANSFER.BAT",
              "if exist C:\\BBS\\PCETRANS.1 copy C:\\BBS\\PCETRANS.1 D:\\AFTER1.DAT",
              "copy D:\\DRIVER.LOG D:\\SENT.LOG", clock, "call C:\\BBS\\TRANSFER.BAT",
              "D:\\USTATE.EXE D:\\AFTER.TXT"]
    return lines + dosbox_run.end_of_call_lines("D:\\END.TXT")


def run_example_host(args, env, host_program, directory, work):
    """Both runs of the converter on the simulated PC: the caller's bytes of each, in
    order, and the problems."""
    case = ("example", BATCH_BAUD, "vortalix", args, 0, None)
    received, problems = b"", []
    for log, level in ((None, 253), (SENT_LOG, 0)):
        if log is not None:
            with open(os.path.join(directory, "BBS", "DSZ1.LOG"), "wb") as f:
                f.write(log)
        got, data, err = run_remote_host(case, host_program, directory, work, env)
        if got != level:
            problems.append(f"simulated PC: level {got}, {level} expected ({err})")
        received += data or b""
    return received, problems


def check_example_transfer_batch(paths, dos_build, vxhost):
    """examples/TRANSFER.BAT, unchanged, in DOSBox behind the modem of examples/dosbox.conf
    (its cycles and serial1 lines) with a caller on line: a call whose driver wrote no log
    takes the 253 branch and leaves no records (not even the earlier call's); one whose
    driver wrote SENT_LOG takes the 0 branch, records the files in the board's direction
    and deletes the log. The caller must receive what it does from the same converter
    command line on the simulated PC."""
    settings = example_settings()
    serial1, cycles = settings["serial"]["serial1"], settings["cpu"]["cycles"]
    port = int(re.fullmatch(r"modem listenport:(\d+)", serial1).group(1))
    with open(os.path.join(EXAMPLES, "TRANSFER.BAT"), "rb") as f:
        batch = f.read()
    args, env = example_command(batch)
    door_env = {k: env[k] for k in ("PCEXPRESS", "DSZLOG")}
    if door_env["DSZLOG"] != "C:\\BBS\\DSZ1.LOG" or env.get("NODE") != "1":
        return [f"TRANSFER.BAT for node 1 with the log C:\\BBS\\DSZ1.LOG expected: {env}"]
    work = tempfile.mkdtemp(prefix="vx-dos-example-")
    try:
        host_dir, c_dir, d_dir = (os.path.join(work, n) for n in ("host", "dos_c", "dos_d"))
        os.makedirs(d_dir)
        lay_out_remote(host_dir, None, vxhost)
        lay_out_example(c_dir, vxhost)
        bbs = os.path.join(c_dir, "BBS")
        shutil.copy(os.path.join(dos_build, "VORTALIX.EXE"), bbs)
        with open(os.path.join(bbs, "TRANSFER.BAT"), "wb") as f:
            f.write(batch)
        with open(os.path.join(bbs, DRIVER_STAND_IN[0]), "wb") as f:
            f.write(("\r\n".join(DRIVER_STAND_IN[1]) + "\r\n").encode("ascii"))
        with open(os.path.join(d_dir, "DRIVER.LOG"), "wb") as f:
            f.write(SENT_LOG)
        for name in FIXTURES:
            shutil.copy(os.path.join(dos_build, name), d_dir)
        host_bytes, problems = run_example_host(args, door_env, paths["vortalix"][0],
                                                host_dir, work)
        received = []
        result = dosbox_run.run(c_dir, d_dir, example_batch(), cycles=cycles,
                                serial1=serial1, timeout=180,
                                during=dosbox_run.modem_caller(received, problems, port))
        if result.timed_out:
            problems.append("DOSBox did not end within its time and was stopped")
        found = dosbox_run.read_text(os.path.join(bbs, "TRANSFER.TXT"))
        found = found.splitlines() if found is not None else None
        if found != BATCH_NOTES:
            problems.append(f"the branches taken: {found}, expected {BATCH_NOTES}")
        before, after, end = (dosbox_run.read_text(os.path.join(d_dir, n + ".TXT"))
                              for n in ("BEFORE", "AFTER", "END"))
        if end != "0":
            problems.append(f"the call was not ended by the caller after the end mark: {end}")
        if not state_kept(before, after):
            problems.append(f"UART and interrupt state not as the batch found it:\n"
                            f"  before {before}\n  after  {after}")
        if os.path.exists(os.path.join(d_dir, "AFTER1.DAT")):
            problems.append("PCETRANS.1 of the earlier call was left by the call without log")
        records = transfer_records(catalogue.files_left(bbs).get("PCETRANS.1", b""))
        if records != SENT_RECORDS:
            problems.append(f"PCETRANS.1: {records}, expected {SENT_RECORDS}")
        problems += [f"the caller did not receive {t!r}" for t in CALLER_SEES
                     if t not in bytes(received)]
        problems += compare_caller_bytes(host_bytes, bytes(received))
        # Beside the batch's own files, both must leave the same files: the records, the
        # host files written back, no log and nothing a stray redirection made.
        ours = {os.path.join("BBS", n) for n in ("VORTALIX.EXE", "TRANSFER.BAT",
                                                 DRIVER_STAND_IN[0], "TRANSFER.TXT")}
        dos_files = {k: v for k, v in catalogue.files_left(c_dir).items() if k not in ours}
        problems += cases_run.compare_files(catalogue.files_left(host_dir), dos_files)
        return problems
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--host-build", default=os.path.join(cases_run.ROOT, "build"),
                        help="the host build's directory, where the programs below are "
                        "looked for unless named")
    parser.add_argument("--vortalix", help="the host build's vortalix")
    parser.add_argument("--host-program", action="append", default=[], metavar="NAME=PATH",
                        help="the host build's file of another program a case runs "
                        "(fault=.../door_fault_program)")
    parser.add_argument("--vxhost", help="the host build's vxhost")
    parser.add_argument("--uart-probe", help="the host build's dos_uart_probe")
    parser.add_argument("--dos-build", default=os.path.join(cases_run.ROOT, "build-dos"))
    parser.add_argument("-k", "--only", help="run only checks whose name contains this")
    args = parser.parse_args()

    why = dosbox_run.prepare_networked(args.dos_build, FIXTURES + ("VORTALIX.EXE",
                                                                   "FAULT.EXE"))
    if why:
        catalogue.say(f"SKIPPED: {why}")
        return SKIPPED

    host = os.path.abspath(args.host_build)
    probe = args.uart_probe or os.path.join(host, "tests", "dos", "dos_uart_probe")
    vxhost = args.vxhost or os.path.join(host, cases_run.VXHOST)
    bins = {name: os.path.join(host, path) for name, (_, path) in cases_run.PROGRAMS.items()}
    if args.vortalix:
        bins["vortalix"] = os.path.abspath(args.vortalix)
    for item in args.host_program:
        name, _, path = item.partition("=")
        bins[name] = os.path.abspath(path)
    copies, paths = cases_run.program_paths(bins, tempfile.gettempdir())
    dos = args.dos_build
    checks = [("uart_probe", lambda port: check_probe(probe, dos, port)),
              ("uart_interrupt_on_foreign_stack",
               lambda port: check_interrupt_on_foreign_stack(dos, port)),
              ("uart_fault_in_handler", lambda port: check_fault_in_handler(dos, port))]
    checks += [(remote[0], lambda port, remote=remote, case=case:
                check_remote(remote, case, paths, dos, vxhost, port))
               for remote, case in remote_cases()]
    # The example's own port, from examples/dosbox.conf.
    checks.append(("example_transfer_batch",
                   lambda _: check_example_transfer_batch(paths, dos, vxhost)))
    chosen = [(name, lambda check=check, port=FIRST_PORT + i: check(port))
              for i, (name, check) in enumerate(checks)
              if not args.only or args.only in name]
    try:
        failed = dosbox_run.run_at_once(chosen, catalogue.report)
    finally:
        shutil.rmtree(copies, ignore_errors=True)
    catalogue.say(f"{len(chosen) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    sys.exit(main())

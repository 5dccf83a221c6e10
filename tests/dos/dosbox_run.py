"""Running DOS programs in DOSBox, headless and bounded in time.

One run is one DOSBox started on a fresh configuration: drive C is the case's directory
(the program's working directory), drive D holds the DOS programs and the helpers and
receives what the batch file records. Every run ends by itself or is stopped, SIGTERM
first (so DOSBox flushes its files), SIGKILL only when that does not help.
"""
import ctypes
import fcntl
import os
import shutil
import signal
import socket
import struct
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

CONFIG = """\
[sdl]
fullscreen=false
output=surface
[dosbox]
machine=svga_s3
memsize=16
[render]
frameskip=10
[cpu]
core=normal
cputype=auto
cycles={cycles}
[mixer]
nosound=true
[sblaster]
sbtype=none
[gus]
gus=false
[speaker]
pcspeaker=false
tandy=off
disney=false
[midi]
mpu401=none
[joystick]
joysticktype=none
[serial]
serial1={serial1}
serial2=disabled
serial3=disabled
serial4=disabled
[dos]
xms=false
ems=false
umb=false
keyboardlayout=none
[ipx]
ipx=false
[autoexec]
mount c "{c}"
mount d "{d}"
c:
call D:\\RUN.BAT
exit
"""


CLONE_NEWNET = 0x40000000
CLONE_NEWUSER = 0x10000000
SIOCGIFFLAGS = 0x8913
SIOCSIFFLAGS = 0x8914
IFF_UP = 0x1


def enter_private_network():
    """Moves this process (and every process it starts from now on) into a network
    namespace of its own with only loopback up, so that DOSBox's serial sockets, which
    listen on every interface, are reachable from nowhere else. Root needs only a new
    network namespace; anyone else also gets a user namespace in which it is root. Returns
    "" once done, or what stood in the way.
    """
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.unshare(CLONE_NEWNET) != 0:
        first = os.strerror(ctypes.get_errno())
        uid, gid = os.getuid(), os.getgid()
        if libc.unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0:
            return (f"unshare(CLONE_NEWNET) failed ({first}), and so did unshare("
                    f"CLONE_NEWUSER | CLONE_NEWNET) ({os.strerror(ctypes.get_errno())})")
        for name, text in (("setgroups", "deny"), ("uid_map", f"0 {uid} 1"),
                           ("gid_map", f"0 {gid} 1")):
            with open(f"/proc/self/{name}", "w") as f:
                f.write(text)
    try:
        loopback_up()
    except OSError as e:
        return f"bringing loopback up in the new network namespace failed: {e}"
    return ""


def loopback_up():
    """`ip link set lo up`, without needing the ip command: the interface flags through
    SIOCGIFFLAGS and SIOCSIFFLAGS."""
    request = struct.Struct("16sH14x")
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        got = fcntl.ioctl(s, SIOCGIFFLAGS, request.pack(b"lo", 0))
        flags = request.unpack(got)[1]
        fcntl.ioctl(s, SIOCSIFFLAGS, request.pack(b"lo", flags | IFF_UP))


def dosbox_path():
    return shutil.which("dosbox")


def missing():
    """Why DOSBox cannot run here, or None. Tests never install it: scripts/install-packages
    does."""
    if dosbox_path():
        return None
    return ("the DOSBox tests need DOSBox (Debian package dosbox), which is not installed; "
            "scripts/install-packages installs it")


def prepare_networked(build_dir, programs):
    """What the runs behind DOSBox's serial sockets need: DOSBox, a network namespace of
    their own and the DOS build. None when all is there, else why the runs are skipped."""
    why = missing()
    if why:
        return why
    why = enter_private_network()
    if why:
        return f"no network namespace of its own for DOSBox: {why}"
    build_dos(build_dir, programs)
    return None


def build_dos(build_dir, programs):
    """Builds the DOS programs (pc/dos) in `build_dir`; ends the run when one of
    `programs` is not there afterwards."""
    generator = ["-G", "Ninja"] if shutil.which("ninja") else []
    subprocess.run(["cmake", "-S", os.path.join(ROOT, "pc", "dos"), "-B", build_dir]
                   + generator, check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir, "-j", "2"], check=True,
                   stdout=subprocess.DEVNULL)
    for name in programs:
        if not os.path.exists(os.path.join(build_dir, name)):
            sys.exit(f"{name} was not built in {build_dir}")


def level_lines(record):
    """Batch lines that write the exit level of the program run before them into `record`.

    DOSBox's shell carries out a redirection on an IF line even when the condition is
    false, so the level is found with a chain of IF ERRORLEVEL lines and written once.
    """
    lines = ["set RC=0"]
    lines += [f"if errorlevel {n} set RC={n}" for n in range(1, 256)]
    lines += [f"echo %RC%> {record}", "set RC="]
    return lines


def exit_level_lines(program_line, record):
    """Batch lines that run `program_line` and write its exit level into `record`."""
    return [program_line] + level_lines(record)


def write_level_batch(path):
    """A batch that writes the level of the program run before it is called into the file
    its argument names: `call D:\\LEVEL.BAT D:\\R\\1.TXT` (a call keeps the level)."""
    write_batch(path, ["@echo off"] + level_lines("%1"))


def write_batch(path, lines):
    with open(path, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("cp437"))


class DosboxRun:
    def __init__(self, returncode, timed_out, seconds, log):
        self.returncode = returncode
        self.timed_out = timed_out
        self.seconds = seconds
        self.log = log


def run(c_dir, d_dir, batch_lines, cycles="max", timeout=60, serial1="disabled",
        during=None):
    """Writes D:\\RUN.BAT and the configuration into `d_dir` and runs DOSBox once.

    `serial1` is COM1's line (DOSBox's own words: "modem listenport:2323"); `during`, when
    given, is called with DOSBox's process and the deadline (time.monotonic) while DOSBox
    runs, as the caller on that line, and must return by then.
    """
    write_batch(os.path.join(d_dir, "RUN.BAT"), batch_lines)
    conf = os.path.join(d_dir, "dosbox.conf")
    with open(conf, "w") as f:
        f.write(CONFIG.format(cycles=cycles, c=c_dir, d=d_dir, serial1=serial1))
    env = dict(os.environ)
    env.update({"SDL_VIDEODRIVER": "dummy", "SDL_AUDIODRIVER": "dummy",
                "HOME": d_dir})
    log_path = os.path.join(d_dir, "dosbox.log")
    start = time.monotonic()
    with open(log_path, "wb") as log:
        proc = subprocess.Popen([dosbox_path(), "-conf", conf], cwd=d_dir, env=env,
                                stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                start_new_session=True)
        timed_out = False
        try:
            if during is not None:
                during(proc, start + timeout)
            proc.wait(timeout=max(0.0, start + timeout - time.monotonic()))
        except subprocess.TimeoutExpired:
            timed_out = True
            stop(proc)
    seconds = time.monotonic() - start
    with open(log_path, "rb") as f:
        text = f.read().decode("latin-1")
    return DosboxRun(proc.returncode, timed_out, seconds, text)


def stop(proc):
    for sig, grace in ((signal.SIGTERM, 5), (signal.SIGKILL, 5)):
        try:
            os.killpg(proc.pid, sig)
        except ProcessLookupError:
            return
        try:
            proc.wait(timeout=grace)
            return
        except subprocess.TimeoutExpired:
            continue


# --- A caller on DOSBox's modem -----------------------------------------------------------

# What `ANSWER.EXE END` sends after the door, behind every byte the door sent: a caller
# that has read it has had the whole call, and hangs up so that the batch goes on.
END_MARK = b"\x00\x00VX-END\x00\x00"
# A call that DOSBox's modem drops at once (it refuses calls while DTR is low) is dialled
# again after this pause.
REDIAL_SECONDS = 0.2
REFUSED_CALL_SECONDS = 1.0


def end_of_call_lines(record, seconds=60):
    """Batch lines that keep the call up after the door until the caller has read the end
    mark and hung up (at most `seconds`), the step's level written into `record`."""
    return exit_level_lines(f"D:\\ANSWER.EXE END {seconds}", record)


def connect(port, proc, deadline):
    """A TCP connection to DOSBox's `port` on loopback, tried until DOSBox listens."""
    while time.monotonic() < deadline and proc.poll() is None:
        try:
            return socket.create_connection(("127.0.0.1", port), timeout=1)
        except OSError:
            time.sleep(0.05)
    return None


def receive(conn, proc, deadline):
    """The chunks from `conn` until it closes, DOSBox has ended or time is up."""
    conn.settimeout(0.2)
    while time.monotonic() < deadline:
        try:
            data = conn.recv(4096)
        except socket.timeout:
            if proc.poll() is not None:
                return
            continue
        except OSError:
            return
        if not data:
            return
        yield data


def modem_caller(received, problems, port, hang_up=None):
    """The caller on DOSBox's modem at `port`, as a `during` callback for run(): it dials
    until a call gets through, then reads until the end mark (which it leaves out of
    `received`) and hangs up, or hangs up after `hang_up` bytes."""

    def caller(proc, deadline):
        data = bytearray()
        while time.monotonic() < deadline and proc.poll() is None:
            conn = connect(port, proc, deadline)
            if conn is None:
                break
            start = time.monotonic()
            with conn:
                for chunk in receive(conn, proc, deadline):
                    data += chunk
                    if END_MARK in data or (hang_up is not None and len(data) >= hang_up):
                        break
            if data or time.monotonic() - start > REFUSED_CALL_SECONDS:
                received.extend(data.split(END_MARK)[0])
                if hang_up is None and END_MARK not in data:
                    problems.append("the call ended before the end mark came")
                return
            time.sleep(REDIAL_SECONDS)
        problems.append("the caller did not get through to DOSBox's modem")

    return caller


def capture_bytes(path):
    """The bytes a UART of the simulated PC put on the line, from a PCSIM_CAPTURE file."""
    out = bytearray()
    if not os.path.exists(path):
        return b""
    with open(path) as f:
        for line in f:
            parts = line.split()
            if len(parts) == 3 and parts[1] == "tx":
                out.append(int(parts[2], 16))
    return bytes(out)


def read_text(path):
    """The text of a file DOS wrote, without its last line end; None when there is none."""
    try:
        with open(path, "rb") as f:
            return f.read().decode("ascii").strip()
    except OSError:
        return None


def run_at_once(checks, report):
    """Runs the (name, function) checks a few at a time; each function returns its
    problems. `report(name, problems, seconds)` is called in the checks' order."""
    import concurrent.futures

    def timed(check):
        start = time.monotonic()
        try:
            problems = check()
        except (ValueError, AssertionError, subprocess.SubprocessError, OSError) as e:
            problems = [f"cannot be run: {e}"]
        return problems, time.monotonic() - start

    workers = max(2, min(6, len(os.sched_getaffinity(0)) * 2))
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
        runs = [(name, pool.submit(timed, check)) for name, check in checks]
        for name, run in runs:
            problems, seconds = run.result()
            failed += bool(problems)
            report(name, problems, seconds)
    return failed

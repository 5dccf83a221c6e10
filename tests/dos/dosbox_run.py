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

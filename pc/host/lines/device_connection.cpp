// A real serial device behind a port of the simulated PC, through termios: raw bytes, the
// port's rate and framing set on the device, its modem lines read and DTR and RTS set on it.
// A terminal without modem lines (a pseudo-terminal's slave) presents DCD, DSR and CTS
// while the other side holds it open, and DTR dropped hangs it up.
#include "pc/host/lines/device_connection.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "pc/host/lines/connection.h"
#include "pc/host/lines/raw_terminal.h"
#include "pc/host/machine/clock.h"
#include "pc/host/machine/device.h"
#include "pc/host/machine/message.h"
#include "pc/host/machine/trace_events.h"

namespace {

// The character sizes for 5 to 8 data bits.
constexpr tcflag_t kCharacterSizes[] = {CS5, CS6, CS7, CS8};
constexpr uint8_t kFewestDataBits = 5;
constexpr uint8_t kMostDataBits =
    kFewestDataBits + sizeof kCharacterSizes / sizeof kCharacterSizes[0] - 1;

// The device's modem lines as the port sees them.
struct ModemLineBit {
  int tiocm;
  uint8_t line;
};
constexpr ModemLineBit kModemLineBits[] = {{TIOCM_CAR, HostModemLine::Dcd},
                                           {TIOCM_DSR, HostModemLine::Dsr},
                                           {TIOCM_CTS, HostModemLine::Cts},
                                           {TIOCM_RNG, HostModemLine::Ri}};

// The modem lines are read again at most once a millisecond: the port reads its modem
// status register far more often than a line can change.
constexpr uint64_t kModemLinesRefreshNanos = kNanosPerMillisecond;

tcflag_t CharacterSize(uint8_t dataBits) {
  if (dataBits < kFewestDataBits || dataBits > kMostDataBits) return CS8;
  return kCharacterSizes[dataBits - kFewestDataBits];
}

// Mark and space are stick parity: the bit always 1 with PARODD, always 0 without.
tcflag_t ParityFlags(char parity) {
  switch (parity) {
    case 'O':
      return PARENB | PARODD;
    case 'E':
      return PARENB;
    case 'M':
      return PARENB | CMSPAR | PARODD;
    case 'S':
      return PARENB | CMSPAR;
    default:
      return 0;
  }
}

// One and a half stop bits (5 data bits) and two are both CSTOPB: the UART's LCR has one
// bit for them, and the driver sets it from CSTOPB.
tcflag_t StopFlags(uint8_t stopHalfBits) {
  return stopHalfBits > 2 ? CSTOPB : 0;
}

// A pseudo-terminal's master has a slave number (opening /dev/ptmx makes a new pair).
bool IsPseudoTerminalMaster(int fd) {
  int number = 0;
  return ioctl(fd, TIOCGPTN, &number) == 0;
}

class HostDeviceConnection : public HostFdConnection {
 public:
  HostDeviceConnection(int fd, const HostRawTerminal& terminal, const std::string& path);
  ~HostDeviceConnection() override;

  uint8_t ModemLines() override;
  void SetControl(bool dtr, bool rts) override;
  void ApplySettings(const HostLineSettings& settings) override;

 private:
  uint8_t ReadModemLines();

  HostRawTerminal terminal_;
  std::string path_;  // as messages show it
  // TIOCMGET answers: the device has modem lines to read and set.
  bool hasModemLines_;
  uint8_t lines_ = 0;
  uint64_t linesNanos_ = 0;
  bool linesRead_ = false;
  // The port has raised DTR once; before that the device keeps the levels it had.
  bool controlled_ = false;
  bool dtr_ = false;
  bool rts_ = false;
  HostLineSettings settings_;
  bool settingsApplied_ = false;
};

HostDeviceConnection::HostDeviceConnection(int fd, const HostRawTerminal& terminal,
                                           const std::string& path)
    : HostFdConnection(fd, false), terminal_(terminal), path_(path) {
  int bits = 0;
  hasModemLines_ = ioctl(fd, TIOCMGET, &bits) == 0;
}

// While the call is up, what is queued goes out at the port's rate before the device's own
// settings return, and the last close must not drop DTR.
HostDeviceConnection::~HostDeviceConnection() {
  terminal_.Restore(Gone(), !Gone());
}

uint8_t HostDeviceConnection::ModemLines() {
  if (Gone()) return 0;
  const uint64_t now = HostMonotonicNanos();
  if (!linesRead_ || now - linesNanos_ >= kModemLinesRefreshNanos) {
    lines_ = ReadModemLines();
    linesNanos_ = now;
    linesRead_ = true;
  }
  return Gone() ? 0 : lines_;
}

uint8_t HostDeviceConnection::ReadModemLines() {
  if (hasModemLines_) {
    int bits = 0;
    if (ioctl(Fd(), TIOCMGET, &bits) == 0) return HostDeviceModemLines(bits);
    // A terminal hung up (carrier lost without CLOCAL, the device unplugged) answers EIO.
    if (errno == EIO) HangUp();
    return lines_;
  }
  // No modem lines: the far side is there until the terminal reports the hang-up.
  pollfd state = {Fd(), POLLIN, 0};
  if (poll(&state, 1, 0) > 0 && (state.revents & (POLLHUP | POLLERR)) != 0) {
    HangUp();
    return 0;
  }
  return HostModemLine::Dcd | HostModemLine::Dsr | HostModemLine::Cts;
}

void HostDeviceConnection::SetControl(bool dtr, bool rts) {
  if (!hasModemLines_) {
    HostFdConnection::SetControl(dtr, rts);
    return;
  }
  // DTR low before the port has ever raised it (a port that starts with its outputs off)
  // is no hang-up: passing it on would hang up the call the board answered.
  if (Gone() || (!controlled_ && !dtr)) return;
  if (controlled_ && dtr == dtr_ && rts == rts_) return;
  int on = (dtr ? TIOCM_DTR : 0) | (rts ? TIOCM_RTS : 0);
  int off = (TIOCM_DTR | TIOCM_RTS) & ~on;
  if (on != 0) ioctl(Fd(), TIOCMBIS, &on);
  if (off != 0) ioctl(Fd(), TIOCMBIC, &off);
  controlled_ = true;
  dtr_ = dtr;
  rts_ = rts;
}

void HostDeviceConnection::ApplySettings(const HostLineSettings& settings) {
  if (Gone() || (settingsApplied_ && settings == settings_)) return;
  termios device;
  if (tcgetattr(Fd(), &device) != 0) return;
  const uint32_t rate = HostDeviceSetLine(settings, &device);
  if (rate != settings.baud)
    HostTraceEvent<HostTraceId::DeviceSpeed>(path_.c_str(), static_cast<unsigned>(settings.baud),
                                             static_cast<unsigned>(rate));
  // At once, as the UART changes its rate at once; the line has paced what is queued.
  if (tcsetattr(Fd(), TCSANOW, &device) != 0)
    HostTraceEvent<HostTraceId::DeviceSettings>(
        path_.c_str(), HostLineSettingsText(settings).c_str(), std::strerror(errno));
  settings_ = settings;
  settingsApplied_ = true;
}

}  // namespace

uint32_t HostDeviceSetLine(const HostLineSettings& settings, termios* device) {
  const HostTerminalSpeed& speed = HostNearestTerminalSpeed(settings.baud);
  device->c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
  device->c_cflag |= CharacterSize(settings.dataBits) | ParityFlags(settings.parity) |
                     StopFlags(settings.stopHalfBits);
  cfsetispeed(device, speed.speed);
  cfsetospeed(device, speed.speed);
  return speed.rate;
}

uint8_t HostDeviceModemLines(int tiocmBits) {
  uint8_t lines = 0;
  for (const ModemLineBit& line : kModemLineBits)
    if ((tiocmBits & line.tiocm) != 0) lines |= line.line;
  return lines;
}

std::unique_ptr<HostConnection> HostOpenDevice(const std::string& path, std::string* error) {
  const std::string shown = HostEscaped(path);
  // Only a character device is opened at all: opening a pipe or a file is no way to a
  // caller. The name may be a symbolic link (a pseudo-terminal's, for instance).
  struct stat named;
  if (stat(path.c_str(), &named) != 0) {
    *error = shown + ": cannot be opened (" + std::strerror(errno) + ")";
    return nullptr;
  }
  if (!S_ISCHR(named.st_mode)) {
    *error = shown + ": is " + HostFileKind(named.st_mode) + ", not a terminal";
    return nullptr;
  }
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *error = shown + ": cannot be opened (" + std::strerror(errno) + ")";
    return nullptr;
  }
  struct stat opened;
  termios original;
  HostRawTerminal terminal;
  if (fstat(fd, &opened) != 0 || !S_ISCHR(opened.st_mode) || opened.st_rdev != named.st_rdev) {
    *error = shown + ": changed while it was opened";
  } else if (tcgetattr(fd, &original) != 0) {
    *error = shown + ": is a character device, not a terminal";
  } else if (IsPseudoTerminalMaster(fd)) {
    *error = shown + ": is a pseudo-terminal's master, not a device (a pty: line makes one)";
  } else {
    if (terminal.Enter(fd, true))
      return std::make_unique<HostDeviceConnection>(fd, terminal, shown);
    *error = shown + ": cannot be set to raw bytes (" + std::strerror(errno) + ")";
  }
  close(fd);
  return nullptr;
}

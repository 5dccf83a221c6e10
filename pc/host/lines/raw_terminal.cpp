// A terminal in raw mode for a serial line, and its own settings back.
#include "pc/host/lines/raw_terminal.h"

#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include "pc/host/machine/clock.h"
#include "pc/host/machine/terminating_signals.h"

namespace {

// The speeds termios has for a rate, slowest first.
constexpr HostTerminalSpeed kTerminalSpeeds[] = {
    {50, B50},       {75, B75},         {110, B110},      {134, B134},     {150, B150},
    {200, B200},     {300, B300},       {600, B600},      {1200, B1200},   {1800, B1800},
    {2400, B2400},   {4800, B4800},     {9600, B9600},    {19200, B19200}, {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400}};
constexpr size_t kTerminalSpeedCount = sizeof kTerminalSpeeds / sizeof kTerminalSpeeds[0];

// The most bits a frame has (start, 8 data, parity, 2 stop), for the time queued bytes need.
constexpr uint64_t kMostFrameBits = 12;
// What the terminal is given beyond that time to send its queued bytes at the end.
constexpr uint64_t kDrainSlackNanos = kNanosPerSecond;
// How often the queue is looked at meanwhile.
constexpr uint64_t kDrainPollNanos = 10 * kNanosPerMillisecond;

// The rate of a terminal speed; the slowest for one the table lacks (the longest wait).
uint32_t RateOf(speed_t speed) {
  for (const HostTerminalSpeed& known : kTerminalSpeeds)
    if (known.speed == speed) return known.rate;
  return kTerminalSpeeds[0].rate;
}

}  // namespace

const HostTerminalSpeed& HostNearestTerminalSpeed(uint32_t rate) {
  for (size_t i = 0; i + 1 < kTerminalSpeedCount; ++i) {
    const HostTerminalSpeed& lower = kTerminalSpeeds[i];
    const HostTerminalSpeed& upper = kTerminalSpeeds[i + 1];
    if (rate >= upper.rate) continue;
    // Above the two speeds' geometric mean the upper one is nearer.
    const uint64_t square = static_cast<uint64_t>(rate) * rate;
    return square > static_cast<uint64_t>(lower.rate) * upper.rate ? upper : lower;
  }
  return kTerminalSpeeds[kTerminalSpeedCount - 1];
}

// A read with nothing there answers EAGAIN (VMIN 1 on a non-blocking descriptor), not 0.
bool HostRawTerminal::Enter(int fd, bool portWorksModemLines) {
  termios settings;
  if (tcgetattr(fd, &settings) != 0) return false;
  const termios original = settings;
  cfmakeraw(&settings);
  settings.c_iflag &= ~(IXOFF | IXANY | INPCK);
  if (portWorksModemLines) settings.c_cflag &= ~(CLOCAL | HUPCL | CRTSCTS);
  settings.c_cflag |= CREAD;
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  if (tcsetattr(fd, TCSANOW, &settings) != 0) return false;
  fd_ = fd;
  original_ = original;
  // A signal that ends the run gives the terminal its settings back as the end does while
  // the call is up: a device's hang-up on close stays off.
  termios atSignal = original;
  if (portWorksModemLines) atSignal.c_cflag &= ~HUPCL;
  undoSlot_ = HostUndoTerminalAtSignal(fd, atSignal);
  return true;
}

void HostRawTerminal::Restore(bool discard, bool keepCallUp) {
  if (fd_ < 0) return;
  termios restored = original_;
  if (discard) {
    tcflush(fd_, TCOFLUSH);
  } else {
    DrainOutput();
  }
  if (keepCallUp) restored.c_cflag &= ~HUPCL;
  tcsetattr(fd_, TCSANOW, &restored);
  HostDropSignalUndo(undoSlot_);
  undoSlot_ = -1;
  fd_ = -1;
}

// Waits until the terminal has sent what is queued, for no longer than that takes at its
// output rate and a second more; what is left then (the device holds it) is discarded.
void HostRawTerminal::DrainOutput() {
  int queued = 0;
  termios now;
  if (ioctl(fd_, TIOCOUTQ, &queued) != 0 || queued <= 0 || tcgetattr(fd_, &now) != 0) return;
  const uint64_t rate = RateOf(cfgetospeed(&now));
  const uint64_t deadline = HostMonotonicNanos() + kDrainSlackNanos +
                            static_cast<uint64_t>(queued) * kMostFrameBits * kNanosPerSecond / rate;
  while (ioctl(fd_, TIOCOUTQ, &queued) == 0 && queued > 0) {
    if (HostMonotonicNanos() >= deadline) {
      tcflush(fd_, TCOFLUSH);
      return;
    }
    const timespec pause = HostTimespecOf(kDrainPollNanos);
    nanosleep(&pause, nullptr);
  }
}

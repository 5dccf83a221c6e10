// A connection over an open stream descriptor.
#include "pc/host/lines/connection.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "pc/host/machine/clock.h"
#include "pc/host/machine/terminating_signals.h"

namespace {

// How long the end of a socket of its own waits for the caller to close as well.
constexpr uint64_t kCloseWaitNanos = 2 * kNanosPerSecond;

bool IsSocket(int fd) {
  int type = 0;
  socklen_t size = sizeof type;
  return getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) == 0;
}

// A failure that will not pass by waiting: the far side is gone.
bool Lost(int error) {
  return error != EAGAIN && error != EWOULDBLOCK && error != EINTR;
}

}  // namespace

HostFdConnection::HostFdConnection(int fd, bool keepOpen)
    : fd_(fd),
      keepOpen_(keepOpen),
      socket_(IsSocket(fd)),
      controllingTerminal_(isatty(fd) && tcgetsid(fd) == getsid(0)),
      flags_(fcntl(fd, F_GETFL)) {
  // The open file is shared with whoever handed it over: a signal that ends the run gives
  // it its flags back too (a board whose next read failed with EAGAIN would lose the call).
  if (keepOpen_ && flags_ >= 0) flagsUndoSlot_ = HostUndoFileFlagsAtSignal(fd_, flags_);
  if (flags_ >= 0) fcntl(fd_, F_SETFL, flags_ | O_NONBLOCK);
  // The board's terminal passes the bytes unchanged while the door runs: no echo, no line
  // editing, no CR LF for LF. (A line of its own sets its terminal itself.)
  if (keepOpen_ && isatty(fd_)) terminal_.Enter(fd_, false);
  // A board on a serial line hands its doors the line as their controlling terminal; its
  // hang-up would end the run by SIGHUP, where the lost carrier is the port's to see.
  if (controllingTerminal_) {
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGHUP, &ignore, &hangUpAction_);
  }
}

HostFdConnection::~HostFdConnection() {
  // The board's terminal gets its own settings back, after what it holds has gone out.
  terminal_.Restore(gone_, false);
  if (controllingTerminal_) sigaction(SIGHUP, &hangUpAction_, nullptr);
  // The descriptor's open file is shared with whoever handed it over: its flags go back.
  if (keepOpen_ && flags_ >= 0) fcntl(fd_, F_SETFL, flags_);
  HostDropSignalUndo(flagsUndoSlot_);
  if (keepOpen_) return;
  if (socket_) FinishSending();
  close(fd_);
}

// A socket closed with input still unread sends a reset, and the caller's side throws away
// what is still on its way to it (the end of the report). So the socket says that it has
// finished sending, after all that went before, and what the caller still sends is read and
// discarded until it closes too, for at most kCloseWaitNanos.
void HostFdConnection::FinishSending() {
  shutdown(fd_, SHUT_WR);
  const uint64_t deadline = HostMonotonicNanos() + kCloseWaitNanos;
  for (;;) {
    const uint64_t now = HostMonotonicNanos();
    if (now >= deadline) return;
    pollfd input{fd_, POLLIN, 0};
    const int millis =
        static_cast<int>((deadline - now + kNanosPerMillisecond - 1) / kNanosPerMillisecond);
    const int ready = poll(&input, 1, millis);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return;
    uint8_t discarded[4096];
    const ssize_t n = read(fd_, discarded, sizeof discarded);
    if (n == 0 || (n < 0 && Lost(errno))) return;
  }
}

long HostFdConnection::Read(uint8_t* bytes, size_t size) {
  if (gone_) return -1;
  if (inputEnded_) {
    // Nothing more comes; the socket says when the rest of the connection goes too.
    pollfd state{fd_, 0, 0};
    if (poll(&state, 1, 0) > 0 && (state.revents & (POLLHUP | POLLERR)) != 0) {
      HangUp();
      return -1;
    }
    return 0;
  }
  const ssize_t n = read(fd_, bytes, size);
  if (n > 0) return n;
  // A socket's end of input is the caller's half-close (shutdown of its sending side); it
  // may still be reading, so the connection stays up for what the port sends.
  if (n == 0 && socket_) {
    inputEnded_ = true;
    return Read(bytes, size);
  }
  if (n == 0 || Lost(errno)) {
    HangUp();
    return -1;
  }
  return 0;
}

long HostFdConnection::Write(const uint8_t* bytes, size_t size) {
  if (gone_) return -1;
  // send with MSG_NOSIGNAL on a socket; a terminal raises no SIGPIPE.
  const ssize_t n = socket_ ? send(fd_, bytes, size, MSG_NOSIGNAL) : write(fd_, bytes, size);
  if (n >= 0) return n;
  if (Lost(errno)) {
    HangUp();
    return -1;
  }
  return 0;
}

uint8_t HostFdConnection::ModemLines() {
  return gone_ ? 0 : HostModemLine::Dcd | HostModemLine::Dsr | HostModemLine::Cts;
}

void HostFdConnection::SetControl(bool dtr, bool) {
  // DTR falling after it was on hangs up, as a modem does; it starts low before the port
  // is opened, which is no hang-up.
  if (dtr_ && !dtr) HangUp();
  dtr_ = dtr;
}

std::unique_ptr<HostConnection> HostOpenInherited(int fd, std::string* error) {
  const std::string named = "descriptor " + std::to_string(fd);
  struct stat file;
  const int descriptorFlags = fcntl(fd, F_GETFD);
  if (descriptorFlags < 0 || fstat(fd, &file) != 0) {
    *error = named + " is not open";
    return nullptr;
  }
  if ((descriptorFlags & FD_CLOEXEC) != 0) {
    *error = named + " was not handed over (the machine opened it itself)";
    return nullptr;
  }
  if (!S_ISSOCK(file.st_mode) && !isatty(fd)) {
    *error = named + " is " + HostFileKind(file.st_mode) + ", not a socket or a terminal";
    return nullptr;
  }
  return std::unique_ptr<HostConnection>(new HostFdConnection(fd, true));
}

const char* HostFileKind(mode_t mode) {
  if (S_ISREG(mode)) return "a regular file";
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISCHR(mode)) return "a character device";
  return "no file of a known kind";
}

void HostFdConnection::HangUp() {
  if (gone_) return;
  gone_ = true;
  // A socket of its own is only shut for sending: what the caller still sends is read at
  // the end, before the close (see FinishSending).
  if (socket_) shutdown(fd_, keepOpen_ ? SHUT_RDWR : SHUT_WR);
}

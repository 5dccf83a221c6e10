// The pseudo-terminal line: carrier while someone holds the slave open.
#include "pc/host/lines/pty_connection.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "pc/host/machine/message.h"
#include "pc/host/machine/terminating_signals.h"

namespace {

// How often the wait for the caller looks whether the slave has been opened.
constexpr int kOpenCheckMillis = 20;
// At the end, how often and how many times to look whether the caller has read everything.
constexpr int kTakenCheckMillis = 10;
constexpr int kTakenChecks = 200;

// The master; removes the link at the end. Linux reports the slave's last close on the
// master as a hang-up (POLLHUP, then EIO on reading), which ends the connection. DTR
// dropped closes the master at once, which the caller sees as the hang-up.
class PtyConnection final : public HostFdConnection {
 public:
  PtyConnection(int fd, std::string slave, std::string link)
      : HostFdConnection(fd, false), slave_(std::move(slave)), link_(std::move(link)) {
    if (!link_.empty()) linkUndoSlot_ = HostUndoLinkAtSignal(link_.c_str());
  }
  ~PtyConnection() override {
    if (!Gone()) WaitUntilRead();
    if (!link_.empty()) unlink(link_.c_str());
    HostDropSignalUndo(linkUndoSlot_);
  }

  void SetControl(bool dtr, bool rts) override {
    const bool wasGone = Gone();
    HostFdConnection::SetControl(dtr, rts);
    if (!wasGone && Gone()) CloseMaster();
  }

 private:
  // Closes the master (the slave hangs up, its unread bytes go, as a modem's hang-up
  // loses them) and puts /dev/null in its place for the close at the end.
  void CloseMaster() {
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0) return;
    dup3(null, Fd(), O_CLOEXEC);
    close(null);
  }

  // Closing the master hangs the slave up, which throws away what its reader has not read
  // yet: the end waits (a little) until the caller has read everything, as the count of
  // bytes waiting at the slave shows, seen empty twice in a row.
  void WaitUntilRead() {
    const int slave = open(slave_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave < 0) return;
    int empty = 0;
    for (int i = 0; i < kTakenChecks && empty < 2; ++i) {
      int waiting = 0;
      if (ioctl(slave, FIONREAD, &waiting) != 0) break;
      empty = waiting == 0 ? empty + 1 : 0;
      poll(nullptr, 0, kTakenCheckMillis);
    }
    close(slave);
  }

  std::string slave_;
  std::string link_;
  int linkUndoSlot_ = -1;  // a signal that ends the run removes the link too
};

// The slave passes bytes unchanged: no echo, no line editing, no CR/LF translation.
bool MakeRaw(int master) {
  termios settings;
  if (tcgetattr(master, &settings) != 0) return false;
  cfmakeraw(&settings);
  return tcsetattr(master, TCSANOW, &settings) == 0;
}

// Opens and closes the slave: from then on the master reports a hang-up until the slave is
// opened again (before its first open it reports nothing).
bool OpenAndCloseSlave(const char* slave) {
  const int fd = open(slave, O_RDWR | O_NOCTTY | O_CLOEXEC);
  return fd >= 0 && close(fd) == 0;
}

// The master reports no hang-up once the caller holds the slave open. Nothing wakes a wait
// for a hang-up to end, so it is looked at a few times a second.
bool WaitForOpen(int master) {
  for (;;) {
    pollfd state{master, POLLIN, 0};
    if (poll(&state, 1, 0) < 0 && errno != EINTR) return false;
    if (!(state.revents & POLLHUP)) return true;
    poll(nullptr, 0, kOpenCheckMillis);
  }
}

// `link` pointing at `target`; an older symbolic link there is replaced.
std::string MakeLink(const std::string& link, const char* target) {
  struct stat existing;
  if (lstat(link.c_str(), &existing) == 0) {
    if (!S_ISLNK(existing.st_mode)) return link + " exists and is no symbolic link";
    unlink(link.c_str());
  }
  if (symlink(target, link.c_str()) != 0)
    return "cannot make the link " + link + " (" + std::strerror(errno) + ")";
  return "";
}

}  // namespace

std::unique_ptr<HostConnection> HostOpenPty(const std::string& link, const std::string& label,
                                            std::string* error) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  const char* slave = nullptr;
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 ||
      (slave = ptsname(master)) == nullptr || !OpenAndCloseSlave(slave) || !MakeRaw(master)) {
    *error = std::string("cannot make a pseudo-terminal (") + std::strerror(errno) + ")";
    if (master >= 0) close(master);
    return nullptr;
  }
  if (!link.empty()) {
    const std::string why = MakeLink(link, slave);
    if (!why.empty()) {
      *error = HostEscaped(why);
      close(master);
      return nullptr;
    }
  } else {
    HostNote("%s: waiting for a caller on %s", label.c_str(), slave);
  }
  std::unique_ptr<HostConnection> connection(new PtyConnection(master, slave, link));
  if (!WaitForOpen(master)) {
    *error = std::string("cannot wait for a caller (") + std::strerror(errno) + ")";
    return nullptr;
  }
  return connection;
}

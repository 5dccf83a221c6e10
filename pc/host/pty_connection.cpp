// The pseudo-terminal line: carrier while someone holds the slave open.
#include "pty_connection.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host_message.h"

namespace {

// The master of a pseudo-terminal. Linux reports a hang-up on the master (POLLHUP, and
// EIO on reading) while nobody holds the slave open, before the first open as after the
// last close.
class PtyConnection final : public HostFdConnection {
 public:
  PtyConnection(int fd, std::string link) : HostFdConnection(fd, false), link_(std::move(link)) {}
  ~PtyConnection() override {
    if (!link_.empty()) unlink(link_.c_str());
  }

  // Before the slave is opened the master would report its hang-up at once, so there is
  // nothing to wait on; the machine looks again at its next event.
  int WaitFd() const override { return opened_ ? HostFdConnection::WaitFd() : -1; }

  long Read(uint8_t* bytes, size_t size) override {
    if (!CheckOpened()) return 0;
    return HostFdConnection::Read(bytes, size);
  }

  long Write(const uint8_t* bytes, size_t size) override {
    // Nobody to send to yet: the bytes are lost, as on a line without a caller.
    if (!CheckOpened()) return static_cast<long>(size);
    return HostFdConnection::Write(bytes, size);
  }

  uint8_t ModemLines() override { return CheckOpened() ? HostFdConnection::ModemLines() : 0; }

 private:
  // True once the slave has been opened.
  bool CheckOpened() {
    if (opened_) return true;
    pollfd state{Fd(), POLLIN, 0};
    if (poll(&state, 1, 0) < 0 || (state.revents & POLLHUP)) return false;
    opened_ = true;
    return true;
  }

  std::string link_;
  bool opened_ = false;
};

// The slave passes bytes unchanged: no echo, no line editing, no CR/LF translation.
bool MakeRaw(int master) {
  termios settings;
  if (tcgetattr(master, &settings) != 0) return false;
  cfmakeraw(&settings);
  return tcsetattr(master, TCSANOW, &settings) == 0;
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
      (slave = ptsname(master)) == nullptr || !MakeRaw(master)) {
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
    std::fprintf(stderr, "PCSIM: %s: the caller's side is %s\n", label.c_str(), slave);
    std::fflush(stderr);
  }
  return std::unique_ptr<HostConnection>(new PtyConnection(master, link));
}

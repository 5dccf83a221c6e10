// The line capture, written one event at a time with write(2): nothing waits in a buffer
// that an abnormal end could lose.
#include "pc/host/lines/line_capture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "pc/host/machine/message.h"
#include "pc/host/machine/open_without_waiting.h"

HostLineCapture::~HostLineCapture() {
  if (fd_ >= 0) close(fd_);
}

bool HostLineCapture::Open(const std::string& path, std::string* error) {
  // Not waiting for a reader: a pipe that nobody reads is an error, not a hang.
  fd_ = HostOpenWithoutWaiting(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC);
  if (fd_ < 0) {
    *error = path + ": cannot be written (" + std::strerror(errno) + ")";
    return false;
  }
  path_ = path;
  return true;
}

bool HostLineCapture::SameFileAs(int fd) const {
  struct stat mine, other;
  if (fd_ < 0 || fd < 0 || fstat(fd_, &mine) != 0 || fstat(fd, &other) != 0) return false;
  return S_ISREG(mine.st_mode) && mine.st_dev == other.st_dev && mine.st_ino == other.st_ino;
}

void HostLineCapture::LineTransmit(uint64_t nanos, uint8_t byte) {
  WriteEvent(nanos, "tx %02X", byte);
}

void HostLineCapture::LineControl(uint64_t nanos, bool dtr, bool rts) {
  if (!started_ || dtr != dtr_) WriteEvent(nanos, "dtr %d", dtr ? 1 : 0);
  if (!started_ || rts != rts_) WriteEvent(nanos, "rts %d", rts ? 1 : 0);
  started_ = true;
  dtr_ = dtr;
  rts_ = rts;
}

void HostLineCapture::LineSettings(uint64_t nanos, const HostLineSettings& settings) {
  WriteEvent(nanos, "line %s", HostLineSettingsText(settings).c_str());
}

void HostLineCapture::WriteEvent(uint64_t nanos, const char* format, ...) {
  if (fd_ < 0 || failed_) return;
  char text[96];
  int size = std::snprintf(text, sizeof text, "%llu ", static_cast<unsigned long long>(nanos));
  va_list args;
  va_start(args, format);
  size += std::vsnprintf(text + size, sizeof text - static_cast<size_t>(size), format, args);
  va_end(args);
  text[size++] = '\n';
  const char* rest = text;
  while (size > 0) {
    const ssize_t wrote = write(fd_, rest, static_cast<size_t>(size));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {  // a full disk loses the rest of the capture, not the run
      failed_ = true;
      HostNote("capture %s: cannot be written (%s); it ends before %llu ns",
               HostEscaped(path_).c_str(), wrote < 0 ? std::strerror(errno) : "nothing written",
               static_cast<unsigned long long>(nanos));
      return;
    }
    rest += wrote;
    size -= static_cast<int>(wrote);
  }
}

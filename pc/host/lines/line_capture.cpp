// The line capture: each event as a line of the capture's event log.
#include "pc/host/lines/line_capture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "pc/host/lines/open_without_waiting.h"
#include "pc/host/machine/message.h"

// Turns what a port puts out into text events and appends them to one event log, which Open
// attaches to the file. Transmitted bytes go straight to the log, while levels and settings are
// formatted by WriteEvent first. The DTR and RTS levels last reported are kept, so a call that
// repeats them adds nothing.
bool HostLineCapture::Open(const std::string& path, std::string* error) {
  // Not waiting for a reader: a pipe that nobody reads is an error, not a hang.
  const int fd = HostOpenWithoutWaiting(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC);
  if (fd < 0) {
    *error = path + ": cannot be written (" + std::strerror(errno) + ")";
    return false;
  }
  log_.Attach(fd, "capture " + HostEscaped(path));
  return true;
}

bool HostLineCapture::SameFileAs(int fd) const {
  struct stat mine, other;
  const int own = FileDescriptor();
  if (own < 0 || fd < 0 || fstat(own, &mine) != 0 || fstat(fd, &other) != 0) return false;
  // Only a regular file counts: two descriptors on one terminal or pipe give false. Device and
  // inode together identify the file whatever path opened it.
  return S_ISREG(mine.st_mode) && mine.st_dev == other.st_dev && mine.st_ino == other.st_ino;
}

// The commonest event, made without a format.
void HostLineCapture::LineTransmit(uint64_t nanos, uint8_t byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const char text[] = {'t', 'x', ' ', kHex[byte >> 4], kHex[byte & 0x0F]};
  log_.Append(nanos, text, sizeof text);
}

void HostLineCapture::LineControl(uint64_t nanos, bool dtr, bool rts) {
  // The first call writes both levels, even low ones that equal the fields' initial values. After
  // that, a call that only raises RTS writes just "rts 1".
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
  char text[80];
  va_list args;
  va_start(args, format);
  const int size = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // vsnprintf returns the length the whole text would have had, so a text that was cut counts as
  // the 79 characters kept, without the NUL.
  if (size > 0) log_.Append(nanos, text, std::min(static_cast<size_t>(size), sizeof text - 1));
}

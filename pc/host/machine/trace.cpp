// The trace file: each event's line dated by the machine clock.
#include "pc/host/machine/trace.h"

#include <fcntl.h>

#include <cstdarg>
#include <cstdio>

#include "pc/host/machine/open_without_waiting.h"

// Formats each event's text and appends it to the log with the machine clock's time. Opening
// closes the previous log first, so a failed open leaves the trace off.
bool HostTrace::Open(const std::string& path) {
  Close();
  const int fd = HostOpenWithoutWaiting(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return false;
  log_.Attach(fd, "");
  return true;
}

void HostTrace::Write(const char* format, ...) {
  char text[512];
  va_list arguments;
  va_start(arguments, format);
  const int size = std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  if (size < 0) return;
  // The size excludes the terminating NUL: 511 characters still fit, 512 need the longer buffer.
  if (static_cast<size_t>(size) < sizeof text) {
    log_.Append(clock_.Nanos(), text, static_cast<size_t>(size));
    return;
  }
  std::string longer(static_cast<size_t>(size) + 1, '\0');
  // The first vsnprintf used up the argument list, so it must be started again.
  va_start(arguments, format);
  std::vsnprintf(&longer[0], longer.size(), format, arguments);
  va_end(arguments);
  log_.Append(clock_.Nanos(), longer.data(), static_cast<size_t>(size));
}

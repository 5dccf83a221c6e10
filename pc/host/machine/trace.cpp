// The trace file: line-buffered, each line dated by the machine clock.
#include "pc/host/machine/trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>

#include "pc/host/machine/open_without_waiting.h"

bool HostTrace::Open(const std::string& path) {
  Close();
  const int fd = HostOpenWithoutWaiting(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return false;
  file_ = fdopen(fd, "w");
  if (file_ == nullptr) {
    close(fd);
    return false;
  }
  setvbuf(file_, nullptr, _IOLBF, 0);
  return true;
}

void HostTrace::Close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

void HostTrace::Write(const char* format, ...) {
  std::fprintf(file_, "%llu ", static_cast<unsigned long long>(clock_.Nanos()));
  va_list arguments;
  va_start(arguments, format);
  std::vfprintf(file_, format, arguments);
  va_end(arguments);
  std::fputc('\n', file_);
}

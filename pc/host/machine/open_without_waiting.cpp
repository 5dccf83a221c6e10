/*
 * Opens nonblocking, then clears the flag; a write-only FIFO without a reader fails with ENXIO.
 */
#include "pc/host/machine/open_without_waiting.h"

#include <fcntl.h>

int HostOpenWithoutWaiting(const std::string& path, int flags) {
  const int fd = open(path.c_str(), flags | O_NONBLOCK, 0666);
  if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

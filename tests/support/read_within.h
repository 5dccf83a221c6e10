// Reading a test's end of a line: what arrives on a descriptor within a wait.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <string>

// What `fd` gives until it has given at least `count` bytes, it ends, or `waitMillis` pass
// without a byte. Each read takes what is there (up to 64 bytes), so more can come.
inline std::string ReadWithin(int fd, size_t count, int waitMillis) {
  std::string bytes;
  while (bytes.size() < count) {
    pollfd ready = {fd, POLLIN, 0};
    if (poll(&ready, 1, waitMillis) <= 0) break;
    char buffer[64];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  return bytes;
}

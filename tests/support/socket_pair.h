// A connected pair of local stream sockets for a test's two ends of a line: each end is
// closed when the pair goes, unless a test has closed it already (and set it to -1).
#pragma once

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

struct SocketPair {
  int fds[2] = {-1, -1};
  SocketPair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0); }
  ~SocketPair() {
    for (int fd : fds)
      if (fd >= 0) close(fd);
  }
  SocketPair(const SocketPair&) = delete;
  SocketPair& operator=(const SocketPair&) = delete;
};

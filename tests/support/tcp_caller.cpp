// A caller on a TCP port of loopback.
#include "tcp_caller.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>

namespace {

constexpr char kTcpTable[] = "/proc/net/tcp";
constexpr char kListenState[] = "0A";

long long NowMillis() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

sockaddr_in Loopback(uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// A row of the kernel's table: "sl local_address rem_address st ...", addresses as
// <hex address>:<hex port>.
bool Listening(uint16_t port) {
  char local[32];
  std::snprintf(local, sizeof local, "0100007F:%04X", port);
  std::ifstream table(kTcpTable);
  std::string slot, address, remote, state, rest;
  std::getline(table, rest);  // the heading
  while (table >> slot >> address >> remote >> state) {
    if (address == local && state == kListenState) return true;
    std::getline(table, rest);
  }
  return false;
}

}  // namespace

::testing::AssertionResult WaitForListener(uint16_t port, int timeoutMs) {
  const long long deadline = NowMillis() + timeoutMs;
  while (!Listening(port)) {
    if (NowMillis() >= deadline)
      return ::testing::AssertionFailure()
             << "nothing listened on 127.0.0.1:" << port << " within " << timeoutMs << " ms";
    usleep(10000);
  }
  return ::testing::AssertionSuccess();
}

TcpCaller::TcpCaller(uint16_t port, int timeoutMs) {
  if (!WaitForListener(port, timeoutMs)) return;
  fd_ = socket(AF_INET, SOCK_STREAM, 0);
  const sockaddr_in address = Loopback(port);
  if (fd_ >= 0 && connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(fd_);
    fd_ = -1;
  }
}

TcpCaller::~TcpCaller() {
  if (fd_ >= 0) close(fd_);
}

bool TcpCaller::Send(const std::string& bytes) {
  size_t sent = 0;
  while (fd_ >= 0 && sent < bytes.size()) {
    const ssize_t n = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return fd_ >= 0;
}

bool TcpCaller::ReceiveAtLeast(size_t count, int timeoutMs) {
  while (received.size() < count)
    if (ReceiveSome(timeoutMs) <= 0) return false;
  return true;
}

bool TcpCaller::ReceiveUntilClosed(int timeoutMs) {
  for (;;) {
    const long n = ReceiveSome(timeoutMs);
    if (n <= 0) return n == 0;
  }
}

long TcpCaller::ReceiveSome(int timeoutMs) {
  if (fd_ < 0) return -1;
  pollfd ready{fd_, POLLIN, 0};
  int got;
  while ((got = poll(&ready, 1, timeoutMs)) < 0 && errno == EINTR) {
  }
  if (got <= 0) return -1;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd_, buffer, sizeof buffer)) < 0 && errno == EINTR) {
  }
  if (n > 0) received.append(buffer, static_cast<size_t>(n));
  if (n < 0) error = errno;
  return n;
}

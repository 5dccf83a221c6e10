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
constexpr char kEstablishedState[] = "01";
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

// Whether the kernel's table has a socket of 127.0.0.1:`port` in `wanted` state. A row is
// "sl local_address rem_address st ...", addresses as <hex address>:<hex port>.
bool HasSocket(uint16_t port, const char* wanted) {
  char local[32];
  std::snprintf(local, sizeof local, "0100007F:%04X", port);
  std::ifstream table(kTcpTable);
  std::string slot, address, remote, state, rest;
  std::getline(table, rest);  // the heading
  while (table >> slot >> address >> remote >> state) {
    if (address == local && state == wanted) return true;
    std::getline(table, rest);
  }
  return false;
}

bool Listening(uint16_t port) {
  return HasSocket(port, kListenState);
}

// A call answered on the port, which no longer listens.
bool Answered(uint16_t port) {
  return HasSocket(port, kEstablishedState) && !Listening(port);
}

// Waits until `done`(port) holds; fails at the deadline with `what`.
::testing::AssertionResult WaitUntil(bool (*done)(uint16_t), uint16_t port, int timeoutMs,
                                     const char* what) {
  const long long deadline = NowMillis() + timeoutMs;
  while (!done(port)) {
    if (NowMillis() >= deadline)
      return ::testing::AssertionFailure()
             << "127.0.0.1:" << port << ": " << what << " within " << timeoutMs << " ms";
    usleep(10000);
  }
  return ::testing::AssertionSuccess();
}

}  // namespace

::testing::AssertionResult WaitForListener(uint16_t port, int timeoutMs) {
  return WaitUntil(Listening, port, timeoutMs, "nothing listened");
}

::testing::AssertionResult WaitForAnsweredCall(uint16_t port, int timeoutMs) {
  return WaitUntil(Answered, port, timeoutMs, "no call answered with the listener closed");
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

bool TcpCaller::ShutDownSending() {
  return fd_ >= 0 && shutdown(fd_, SHUT_WR) == 0;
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

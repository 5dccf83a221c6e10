// A caller on a TCP port of loopback, for the runs whose line answers one
// (PCSIM_LINE<n>=tcp-listen:127.0.0.1:<port>): the wait until the program listens on the
// port, and the caller's side of the connection.
#pragma once

#include <gtest/gtest.h>
#include <stdint.h>

#include <string>

// Waits until a socket listens on 127.0.0.1:`port` (as /proc/net/tcp shows it); fails at
// the deadline, naming the port.
::testing::AssertionResult WaitForListener(uint16_t port, int timeoutMs = 10000);
// Waits until a call to 127.0.0.1:`port` is answered (a connection established there) and
// nothing listens there any more; fails at the deadline, naming the port.
::testing::AssertionResult WaitForAnsweredCall(uint16_t port, int timeoutMs = 10000);

// The caller's end of a connection to 127.0.0.1:`port`, once something listens there.
class TcpCaller {
 public:
  explicit TcpCaller(uint16_t port, int timeoutMs = 10000);
  ~TcpCaller();
  TcpCaller(const TcpCaller&) = delete;
  TcpCaller& operator=(const TcpCaller&) = delete;

  bool Connected() const { return fd_ >= 0; }
  // Sends all of `bytes`; false when the connection is gone.
  bool Send(const std::string& bytes);
  // Closes the sending side only (a half-close: the far side reads the end, and this side
  // goes on receiving); false when that fails.
  bool ShutDownSending();
  // Adds what arrives to `received` until it holds `count` bytes, the far side closes or
  // `timeoutMs` pass without a byte; true when it holds that many.
  bool ReceiveAtLeast(size_t count, int timeoutMs = 10000);
  // Adds what arrives to `received` until the far side closes; false after `timeoutMs`
  // without a byte.
  bool ReceiveUntilClosed(int timeoutMs = 10000);

  std::string received;
  // errno of the read that failed (ECONNRESET when the far side reset the connection).
  int error = 0;

 private:
  // Adds one read's bytes to `received`: their count, 0 when the far side has closed, -1
  // after `timeoutMs` without a byte or an error.
  long ReceiveSome(int timeoutMs);

  int fd_ = -1;
};

// Connections behind a line: a stream descriptor (gone at the far side's end, never a
// signal, hung up by DTR, an inherited one left as it was found), a pseudo-terminal (raw,
// carrier while its slave is held open) and a connection out that nobody answers.
#include "pc/host/lines/connection.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "pc/host/lines/pty_connection.h"
#include "pc/host/lines/socket_connection.h"
#include "tests/support/socket_pair.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr uint8_t kUp = 0x07;  // DCD, DSR and CTS

// Reads what `connection` has within about a second.
std::string ReadSome(HostConnection& connection) {
  uint8_t bytes[64];
  for (int i = 0; i < 100; ++i) {
    const long got = connection.Read(bytes, sizeof bytes);
    if (got != 0) return got < 0 ? "<gone>" : std::string(bytes, bytes + got);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return "";
}

TEST(FdConnectionTest, TheFarSidesEndIsALossWithoutASignal) {
  SocketPair pair;
  HostFdConnection connection(pair.fds[0], false);
  pair.fds[0] = -1;
  EXPECT_EQ(connection.ModemLines(), kUp);
  uint8_t byte = 'x';
  EXPECT_EQ(connection.Read(&byte, 1), 0) << "nothing yet, no waiting";
  ASSERT_EQ(write(pair.fds[1], "hi", 2), 2);
  EXPECT_EQ(ReadSome(connection), "hi");
  close(pair.fds[1]);
  pair.fds[1] = -1;
  // A write to a closed peer fails with EPIPE (SIGPIPE would end the test).
  EXPECT_EQ(connection.Write(&byte, 1), -1);
  EXPECT_EQ(connection.ModemLines(), 0);
  EXPECT_EQ(connection.WaitFd(), -1);
  EXPECT_EQ(connection.Read(&byte, 1), -1);
}

TEST(FdConnectionTest, DtrDroppedHangsUpButDtrLowAtStartDoesNot) {
  SocketPair pair;
  HostFdConnection connection(pair.fds[0], false);
  pair.fds[0] = -1;
  connection.SetControl(false, true);
  EXPECT_EQ(connection.ModemLines(), kUp);
  connection.SetControl(true, true);
  connection.SetControl(false, true);
  EXPECT_EQ(connection.ModemLines(), 0);
  char got = 0;
  EXPECT_EQ(read(pair.fds[1], &got, 1), 0) << "the caller sees the hang-up";
  close(pair.fds[1]);  // and hangs up too, which ends the connection's close at once
  pair.fds[1] = -1;
}

TEST(FdConnectionTest, AnInheritedDescriptorIsLeftOpenWithItsFlags) {
  SocketPair pair;
  const int flags = fcntl(pair.fds[0], F_GETFL);
  {
    HostFdConnection connection(pair.fds[0], true);
    EXPECT_NE(fcntl(pair.fds[0], F_GETFL) & O_NONBLOCK, 0);
  }
  EXPECT_EQ(fcntl(pair.fds[0], F_GETFL), flags);
  ASSERT_EQ(write(pair.fds[0], "k", 1), 1) << "still open, not shut down";
  char got = 0;
  EXPECT_EQ(read(pair.fds[1], &got, 1), 1);
}

// A door whose line is its controlling terminal (a pseudo-terminal's slave here): the
// terminal's hang-up sends SIGHUP, which must not end it; the connection is gone instead.
TEST(FdConnectionTest, TheHangUpOfTheControllingTerminalIsALossNotASignal) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string slave = ptsname(master);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  if (child == 0) {
    // A session of its own whose controlling terminal the slave becomes as it opens; the
    // master is the parent's alone, so that its close hangs the terminal up.
    close(master);
    close(ready[0]);
    if (setsid() < 0) _exit(2);
    const int fd = open(slave.c_str(), O_RDWR);
    if (fd < 0) _exit(3);
    HostFdConnection connection(fd, true);
    if (write(ready[1], "r", 1) != 1) _exit(4);
    uint8_t byte;
    for (int i = 0; i < 200 && connection.Read(&byte, 1) >= 0; ++i) usleep(10000);
    _exit(connection.ModemLines() == 0 ? 0 : 5);
  }
  close(ready[1]);
  char got = 0;
  ASSERT_EQ(read(ready[0], &got, 1), 1);
  close(ready[0]);
  close(master);  // the hang-up
  int status = 0;
  for (int i = 0; i < 300 && waitpid(child, &status, WNOHANG) == 0; ++i) usleep(10000);
  if (!WIFEXITED(status) && !WIFSIGNALED(status)) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "the child did not end";
  }
  ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the connection was not seen to be gone";
}

// A pseudo-terminal line with its link in `dir`, and the caller who opens its slave by the
// link; `slave` is -1 when the caller could not.
std::unique_ptr<HostConnection> PtyWithCaller(const TempDir& dir, int* slave) {
  const std::string link = dir.path() + "/com1";
  *slave = -1;
  std::thread caller([&] {
    for (int i = 0; i < 500 && *slave < 0; ++i) {
      *slave = open(link.c_str(), O_RDWR | O_NOCTTY);
      if (*slave < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  std::string error;
  std::unique_ptr<HostConnection> connection = HostOpenPty(link, "PCSIM_LINE1", &error);
  caller.join();
  EXPECT_NE(connection, nullptr) << error;
  return connection;
}

TEST(PtyConnectionTest, CarrierWhileTheSlaveIsHeldOpenAndTheBytesPassRaw) {
  TempDir dir;
  int slave;
  std::unique_ptr<HostConnection> connection = PtyWithCaller(dir, &slave);
  ASSERT_NE(connection, nullptr);
  ASSERT_GE(slave, 0);
  EXPECT_EQ(connection->ModemLines(), kUp);
  const uint8_t sent[] = {'a', '\n', 0x03, 0xFF, '\r'};
  EXPECT_EQ(connection->Write(sent, sizeof sent), 5);
  char got[8] = {};
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_EQ(read(slave, got, sizeof got), 5);
  EXPECT_EQ(std::string(got, 5), std::string("a\n\x03\xff\r", 5)) << "no CR/LF translation";
  ASSERT_EQ(write(slave, "x\r\x7f", 3), 3);
  EXPECT_EQ(ReadSome(*connection), "x\r\x7f") << "no line editing, no echo";
  close(slave);
  EXPECT_EQ(ReadSome(*connection), "<gone>");
  EXPECT_EQ(connection->ModemLines(), 0);
  connection.reset();
  EXPECT_FALSE(dir.Exists("com1")) << "the link goes with the connection";
}

// The caller sees the hang-up as DTR drops, not only when the line ends.
TEST(PtyConnectionTest, DtrDroppedHangsTheCallerUpAtOnce) {
  TempDir dir;
  int slave;
  std::unique_ptr<HostConnection> connection = PtyWithCaller(dir, &slave);
  ASSERT_NE(connection, nullptr);
  ASSERT_GE(slave, 0);
  connection->SetControl(true, true);
  connection->SetControl(false, true);
  EXPECT_EQ(connection->ModemLines(), 0);
  pollfd line{slave, POLLIN, 0};
  EXPECT_EQ(poll(&line, 1, 2000), 1);
  EXPECT_NE(line.revents & POLLHUP, 0) << "the caller sees the hang-up";
  close(slave);
  connection.reset();
  EXPECT_FALSE(dir.Exists("com1"));
}

TEST(PtyConnectionTest, ALinkOverAFileThatIsNoLinkIsRefused) {
  TempDir dir;
  dir.Write("com1", "keep");
  std::string error;
  EXPECT_EQ(HostOpenPty(dir.path() + "/com1", "PCSIM_LINE1", &error), nullptr);
  EXPECT_NE(error.find("com1 exists and is no symbolic link"), std::string::npos) << error;
  EXPECT_EQ(dir.Read("com1"), "keep");
}

TEST(SocketConnectionTest, AConnectionThatNobodyAnswersSaysWhere) {
  // A port that was free a moment ago: nobody listens there.
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), size), 0);
  ASSERT_EQ(getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size), 0);
  close(probe);
  const uint16_t port = ntohs(address.sin_port);
  std::string error;
  EXPECT_EQ(HostConnectTo("127.0.0.1", port, &error), nullptr);
  EXPECT_EQ(error, "cannot connect to 127.0.0.1:" + std::to_string(port) + " (Connection refused)");
  EXPECT_EQ(HostConnectTo("no-such-host.invalid", 23, &error), nullptr);
  EXPECT_NE(error.find("cannot connect to no-such-host.invalid:23 (no-such-host.invalid: "),
            std::string::npos)
      << error;
}

}  // namespace

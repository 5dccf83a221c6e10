// Connections behind a line: a stream descriptor (gone at the far side's end, never a
// signal, hung up by DTR, an inherited one left as it was found), a pseudo-terminal (raw,
// carrier while its slave is held open) and a connection out that nobody answers.
#include "pc/host/lines/connection.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "pc/host/lines/connection_line.h"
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

// A caller who shuts its sending side (socat with its input at an end does) and goes on
// reading is still on line: the door writes to it, and only its full close ends the
// connection.
TEST(FdConnectionTest, ACallerWhoClosesOnlyItsSendingSideStaysOnLine) {
  SocketPair pair;
  HostFdConnection connection(pair.fds[1], false);
  pair.fds[1] = -1;
  ASSERT_EQ(write(pair.fds[0], "hi", 2), 2);
  ASSERT_EQ(shutdown(pair.fds[0], SHUT_WR), 0);
  EXPECT_EQ(ReadSome(connection), "hi");
  uint8_t byte;
  EXPECT_EQ(connection.Read(&byte, 1), 0) << "the end of its input is no hang-up";
  EXPECT_FALSE(connection.WantsInput()) << "no wait wakes for input that cannot come";
  EXPECT_EQ(connection.ModemLines(), kUp);
  const uint8_t report[] = {'o', 'k'};
  EXPECT_EQ(connection.Write(report, sizeof report), 2);
  char got[4] = {};
  EXPECT_EQ(read(pair.fds[0], got, sizeof got), 2);
  close(pair.fds[0]);
  pair.fds[0] = -1;
  EXPECT_EQ(connection.Read(&byte, 1), -1) << "closed both ways: gone";
  EXPECT_EQ(connection.ModemLines(), 0);
}

// fd:<n> takes a socket or a terminal handed over through the exec; anything else, and any
// descriptor of the process's own making (close-on-exec), is refused with what it is.
TEST(FdConnectionTest, OnlyAHandedOverSocketOrTerminalIsTaken) {
  TempDir dir;
  dir.Write("file", "x");
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  int own[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, own), 0);
  int handed[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, handed), 0);
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  const int closed = 999;  // above every descriptor the test opens
  ASSERT_LT(fcntl(closed, F_GETFD), 0);
  const struct {
    int fd;
    const char* is;  // the end of the message, "" when taken
  } cases[] = {
      {open((dir.path() + "/file").c_str(), O_RDONLY),
       "is a regular file, not a socket or a terminal"},
      {pipeEnds[0], "is a pipe, not a socket or a terminal"},
      {open("/dev/null", O_RDWR), "is a character device, not a socket or a terminal"},
      {eventfd(0, 0), "is no file of a known kind, not a socket or a terminal"},
      {open(dir.path().c_str(), O_RDONLY | O_DIRECTORY),
       "is a directory, not a socket or a terminal"},
      {own[1], "was not handed over (the machine opened it itself)"},
      {closed, "is not open"},
      {handed[1], ""},
      {slave, ""},
  };
  for (const auto& c : cases) {
    std::string error;
    std::unique_ptr<HostConnection> connection = HostOpenInherited(c.fd, &error);
    EXPECT_EQ(connection != nullptr, *c.is == '\0') << c.fd << ": " << error;
    if (*c.is != '\0') {
      EXPECT_EQ(error, "descriptor " + std::to_string(c.fd) + " " + c.is);
    }
    connection.reset();
    if (c.fd != closed) close(c.fd);
  }
  for (int fd : {pipeEnds[1], own[0], handed[0], master}) close(fd);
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

// At the exit the caller has read nothing, so the port's bytes wait for room that never
// comes; the caller's hang-up then ends the drain at once, not after its wait for progress.
TEST(PtyConnectionTest, ACallerWhoHangsUpDuringTheExitsDrainEndsItAtOnce) {
  TempDir dir;
  int slave;
  std::unique_ptr<HostConnection> connection = PtyWithCaller(dir, &slave);
  ASSERT_NE(connection, nullptr);
  ASSERT_GE(slave, 0);
  HostConnectionLine line(std::move(connection), HostMonotonicNanos);
  // Until the pseudo-terminal is full and the port's bytes queue.
  for (int i = 0; i < 1024 * 1024 && line.Queued() < 4096; ++i) line.LineTransmit(0, 'r');
  ASSERT_GT(line.Queued(), 0u) << "more than the pseudo-terminal holds";
  std::thread hangUp([slave] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    close(slave);
  });
  const auto start = std::chrono::steady_clock::now();
  line.Drain(60 * kNanosPerSecond);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  hangUp.join();
  EXPECT_LT(seconds, 20.0) << "the drain waited for progress after the hang-up";
  EXPECT_EQ(line.Queued(), 0u) << "the caller's bytes go with the caller";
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

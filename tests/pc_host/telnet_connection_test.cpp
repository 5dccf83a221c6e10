// Telnet over a connection: a socket pair with the caller's end in the test, and an inner
// connection that takes a byte at a time.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "pc/host/lines/connection_line.h"
#include "pc/host/lines/telnet_connection.h"
#include "tests/pc_host/telnet_bytes.h"

namespace {

constexpr const char* kGreeting = "FF FB 00 FF FB 03 FF FB 01 FF FD 00 FF FD 03";

// The door's side as a telnet connection over one end of a socket pair; the caller's end
// stays with the test.
class TelnetOverSocketTest : public ::testing::Test {
 protected:
  void SetUp() override { Connect(); }
  void TearDown() override { Disconnect(); }

  void Connect() {
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    caller_ = fds[1];
    fcntl(caller_, F_SETFL, fcntl(caller_, F_GETFL) | O_NONBLOCK);
    telnet_ = HostTelnetConnection(std::make_unique<HostFdConnection>(fds[0], false));
  }
  void Disconnect() {
    CloseTheDoorsSide();
    if (caller_ >= 0) close(caller_);
    caller_ = -1;
  }

  // The door's side ends, the caller having sent all it had (so the end need not wait for
  // it to close).
  void CloseTheDoorsSide() {
    if (caller_ >= 0) shutdown(caller_, SHUT_WR);
    telnet_.reset();
  }

  void CallerSends(const std::vector<uint8_t>& bytes) {
    ASSERT_EQ(write(caller_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // What the caller has received so far, waiting up to a second for the first byte.
  std::vector<uint8_t> CallerReceives() {
    std::vector<uint8_t> bytes;
    pollfd ready = {caller_, POLLIN, 0};
    if (poll(&ready, 1, 1000) <= 0) return bytes;
    uint8_t buffer[4096];
    for (ssize_t n; (n = read(caller_, buffer, sizeof buffer)) > 0;)
      bytes.insert(bytes.end(), buffer, buffer + n);
    return bytes;
  }
  // What the door reads now that the caller's bytes have arrived.
  std::vector<uint8_t> DoorReads() {
    std::vector<uint8_t> bytes;
    uint8_t buffer[4096];
    for (long n; (n = telnet_->Read(buffer, sizeof buffer)) > 0;)
      bytes.insert(bytes.end(), buffer, buffer + n);
    return bytes;
  }

  int caller_ = -1;
  std::unique_ptr<HostConnection> telnet_;
};

TEST_F(TelnetOverSocketTest, GreetsAtConnectAndDoublesFFhOfTheDoor) {
  EXPECT_EQ(TelnetHex(CallerReceives()), kGreeting);
  const std::vector<uint8_t> door = TelnetBytes("41 FF 42 FF FF 0D 0A");
  EXPECT_EQ(telnet_->Write(door.data(), door.size()), static_cast<long>(door.size()));
  EXPECT_EQ(TelnetHex(CallerReceives()), "41 FF FF 42 FF FF FF FF 0D 0A");
}

// The caller's data, negotiation and subnegotiation, cut in two at every byte: the door
// reads the data alone and the caller gets the same replies.
TEST_F(TelnetOverSocketTest, SplitSequencesGiveTheSameDataAndReplies) {
  CallerReceives();
  const std::vector<uint8_t> caller =
      TelnetBytes("FF FD 00 41 FF FF 42 FF FA 18 00 76 74 FF F0 FF FD 18 0D 00 43 FF FB 1F 0D 0A");
  // Binary not yet agreed by the caller: its end of line is CR NUL or CR LF.
  const std::string data = "41 FF 42 0D 43 0D";
  const std::string replies = "FF FC 18 FF FE 1F";
  for (size_t cut = 0; cut <= caller.size(); ++cut) {
    SCOPED_TRACE("cut after " + std::to_string(cut));
    Disconnect();
    Connect();
    CallerReceives();
    CallerSends({caller.begin(), caller.begin() + cut});
    std::vector<uint8_t> read = DoorReads();
    CallerSends({caller.begin() + cut, caller.end()});
    const std::vector<uint8_t> rest = DoorReads();
    read.insert(read.end(), rest.begin(), rest.end());
    EXPECT_EQ(TelnetHex(read), data);
    EXPECT_EQ(TelnetHex(CallerReceives()), replies);
  }
}

TEST_F(TelnetOverSocketTest, CallerHangingUpEndsTheConnection) {
  CallerReceives();
  CallerSends(TelnetBytes("41 FF FD"));
  EXPECT_EQ(TelnetHex(DoorReads()), "41");
  close(caller_);
  caller_ = -1;
  uint8_t byte = 0;
  EXPECT_EQ(telnet_->Read(&byte, 1), -1);
  EXPECT_EQ(telnet_->ModemLines(), 0);
  EXPECT_EQ(telnet_->Write(&byte, 1), -1);
}

// Through the serial line, the port takes the caller's data alone: a long stream with
// negotiation, subnegotiations and doubled FFh bytes all through it.
TEST_F(TelnetOverSocketTest, ThroughTheLineThePortTakesOnlyTheData) {
  CallerReceives();
  HostConnectionLine line(std::move(telnet_), [] { return uint64_t{0}; });
  line.LineControl(0, true, true);
  const std::vector<uint8_t> negotiation =
      TelnetBytes("FF FD 18 FF FB 1F FF FA 1F 00 50 00 19 FF F0 FF F1 FF FD 00 FF FB 00");
  std::vector<uint8_t> caller, data;
  for (int i = 0; i < 20000; ++i) {
    if (i % 250 == 0) caller.insert(caller.end(), negotiation.begin(), negotiation.end());
    const uint8_t byte = static_cast<uint8_t>(i * 7);
    caller.push_back(byte);
    if (byte == 0xFF) caller.push_back(byte);
    data.push_back(byte);
  }
  std::vector<uint8_t> taken;
  std::thread sender([&] { CallerSends(caller); });
  for (int idle = 0; taken.size() < data.size() && idle < 1000;) {
    line.Woken();  // as after a wait on the connection
    line.NextChangeNanos();
    uint8_t byte = 0;
    bool any = false;
    while (line.TakeByte(&byte)) taken.push_back(byte), any = true;
    if (any)
      idle = 0;
    else
      ++idle, usleep(1000);
  }
  sender.join();
  shutdown(caller_, SHUT_WR);  // all sent: the line's end need not wait for more
  EXPECT_EQ(taken.size(), data.size());
  EXPECT_TRUE(taken == data);
}

// Bytes the socket could not take yet when the door wrote them still reach the caller when
// the connection closes, while the caller goes on reading.
TEST_F(TelnetOverSocketTest, WhatIsPendingAtTheCloseIsSent) {
  CallerReceives();
  const std::vector<uint8_t> door(1 << 20, 0xFF);
  EXPECT_EQ(telnet_->Write(door.data(), door.size()), static_cast<long>(door.size()));
  size_t received = 0;
  bool allFF = true;
  std::thread reader([&] {
    uint8_t buffer[65536];
    pollfd ready = {caller_, POLLIN, 0};
    while (poll(&ready, 1, 5000) > 0) {
      const ssize_t n = read(caller_, buffer, sizeof buffer);
      if (n <= 0) break;
      for (ssize_t i = 0; i < n; ++i) allFF = allFF && buffer[i] == 0xFF;
      received += static_cast<size_t>(n);
    }
  });
  CloseTheDoorsSide();
  reader.join();
  EXPECT_EQ(received, 2 * door.size());
  EXPECT_TRUE(allFF);
}

// A caller who sends refused negotiation without end and never reads the refusals: the door
// stops reading once a few kilobytes of them wait, so the caller's own connection holds it
// back; once it reads them, the door reads on.
TEST_F(TelnetOverSocketTest, ACallerWhoNegotiatesAndNeverReadsIsHeldByItsOwnConnection) {
  std::vector<uint8_t> requests;
  for (int i = 0; i < 1000; ++i) {
    const std::vector<uint8_t> request = TelnetBytes("FF FD 18");
    requests.insert(requests.end(), request.begin(), request.end());
  }
  size_t written = 0;
  int refused = 0;
  uint8_t buffer[4096];
  for (int i = 0; i < 4000 && refused < 100; ++i) {
    const ssize_t n = write(caller_, requests.data(), requests.size());
    if (n > 0) written += static_cast<size_t>(n);
    refused = n > 0 ? 0 : refused + 1;
    EXPECT_GE(telnet_->Read(buffer, sizeof buffer), 0);
  }
  EXPECT_EQ(refused, 100) << "the caller's writes were never held back";
  EXPECT_LT(written, 2u * 1024 * 1024);
  EXPECT_FALSE(telnet_->WantsInput()) << "refusals wait for room: no input is read";
  EXPECT_TRUE(telnet_->WantsRoom());
  // The caller reads: the refusals (one for each request read) go, and the door reads on.
  size_t replies = CallerReceives().size();
  EXPECT_EQ(telnet_->Read(buffer, sizeof buffer), 0);
  EXPECT_TRUE(telnet_->WantsInput());
  replies += CallerReceives().size();
  EXPECT_GT(replies, 0u);
  EXPECT_LE(replies, written + 15) << "the greeting and one refusal a request at most";
}

// An inner connection that takes one byte a call, and none every other call.
class TrickleConnection : public HostConnection {
 public:
  explicit TrickleConnection(std::vector<uint8_t>* wire) : wire_(wire) {}
  int WaitFd() const override { return -1; }
  long Read(uint8_t* bytes, size_t size) override {
    const size_t n = input.size() < size ? input.size() : size;
    std::copy(input.begin(), input.begin() + n, bytes);
    input.erase(input.begin(), input.begin() + n);
    return static_cast<long>(n);
  }
  long Write(const uint8_t* bytes, size_t size) override {
    if ((full_ = !full_) || size == 0) return 0;
    wire_->push_back(bytes[0]);
    return 1;
  }
  uint8_t ModemLines() override { return 0; }
  void SetControl(bool, bool) override {}
  void ApplySettings(const HostLineSettings&) override {}

  std::vector<uint8_t> input;

 private:
  std::vector<uint8_t>* wire_;
  bool full_ = false;
};

TEST(TelnetConnectionTest, ShortWritesLoseNothing) {
  std::vector<uint8_t> wire;
  auto inner = std::make_unique<TrickleConnection>(&wire);
  TrickleConnection* trickle = inner.get();
  std::unique_ptr<HostConnection> telnet = HostTelnetConnection(std::move(inner));
  // The caller's refusal queued behind the greeting, then the door's bytes one by one, each
  // taken only when what is pending has gone.
  trickle->input = TelnetBytes("FF FD 18 44");
  uint8_t read[8];
  EXPECT_EQ(telnet->Read(read, sizeof read), 1);
  const std::vector<uint8_t> door = TelnetBytes("FF 41 FF");
  size_t taken = 0;
  for (int calls = 0; taken < door.size() && calls < 1000; ++calls) {
    const long n = telnet->Write(door.data() + taken, door.size() - taken);
    ASSERT_GE(n, 0);
    taken += static_cast<size_t>(n);
  }
  for (int calls = 0; calls < 100; ++calls) telnet->ModemLines();
  EXPECT_EQ(TelnetHex(wire), std::string(kGreeting) + " FF FC 18 FF FF 41 FF FF");
}

}  // namespace

// The line over a real connection: the caller's bytes to the port as it takes them, the
// port's bytes to the connection as they leave (queued, never lost, while it cannot take
// them), the connection's state as modem lines, DTR, RTS and settings passed on.
#include "pc/host/lines/connection_line.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/host/machine/clock.h"
#include "pc/host/machine/machine_config.h"
#include "tests/support/test_machine.h"

namespace {

// A connection that takes at most `room` bytes until given more, and hands over `incoming`.
struct FakeState {
  std::string sent;
  std::string incoming;
  size_t room = SIZE_MAX;
  bool commandsOnly = false;  // the incoming bytes carry no data (a protocol's commands)
  size_t commandBytes = 0;    // read without data since the line asked
  bool gone = false;
  bool dtr = false, rts = false;
  HostLineSettings settings;
};

class FakeConnection final : public HostConnection {
 public:
  explicit FakeConnection(FakeState* state) : state_(state) {}
  int WaitFd() const override { return -1; }
  long Read(uint8_t* bytes, size_t size) override {
    if (state_->incoming.empty()) return state_->gone ? -1 : 0;
    const size_t count = std::min(size, state_->incoming.size());
    state_->incoming.copy(reinterpret_cast<char*>(bytes), count);
    state_->incoming.erase(0, count);
    if (!state_->commandsOnly) return static_cast<long>(count);
    state_->commandBytes += count;
    return 0;
  }
  size_t TakeCommandBytes() override {
    const size_t count = state_->commandBytes;
    state_->commandBytes = 0;
    return count;
  }
  long Write(const uint8_t* bytes, size_t size) override {
    if (state_->gone) return -1;
    const size_t count = std::min(size, state_->room);
    state_->room -= count;
    state_->sent.append(reinterpret_cast<const char*>(bytes), count);
    return static_cast<long>(count);
  }
  uint8_t ModemLines() override {
    return state_->gone ? 0 : HostModemLine::Dcd | HostModemLine::Dsr | HostModemLine::Cts;
  }
  void SetControl(bool dtr, bool rts) override {
    state_->dtr = dtr;
    state_->rts = rts;
  }
  void ApplySettings(const HostLineSettings& settings) override { state_->settings = settings; }

 private:
  FakeState* state_;
};

constexpr uint8_t kUp = 0x07;  // DCD, DSR and CTS

class ConnectionLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock.MoveTo(1000);
    line.reset(
        new HostConnectionLine(std::unique_ptr<HostConnection>(new FakeConnection(&state)), clock));
  }
  uint64_t Now() const { return clock.Nanos(); }
  // On past the time the line looks at the connection again.
  void Later() { clock.MoveTo(Now() + kHostLinePollNanos); }
  void Transmit(const std::string& bytes) {
    for (char ch : bytes) line->LineTransmit(Now(), static_cast<uint8_t>(ch));
  }
  // What the port takes while the line says a change is due.
  std::string Take() {
    std::string taken;
    uint8_t byte;
    while (line->TakeByte(&byte)) taken.push_back(static_cast<char>(byte));
    return taken;
  }

  HostClock clock{HostTestMachineConfig()};
  FakeState state;
  std::unique_ptr<HostConnectionLine> line;
};

TEST_F(ConnectionLineTest, EachByteGoesToTheConnectionWhenItLeavesThePort) {
  EXPECT_EQ(line->ModemLines(), kUp);
  Transmit("AT");
  EXPECT_EQ(state.sent, "AT");
  EXPECT_EQ(line->Queued(), 0u);
}

TEST_F(ConnectionLineTest, WhatTheConnectionCannotTakeStaysQueuedInOrderAndCtsDropsWhileMuchIs) {
  state.room = 3;
  std::string expected = "0123456789";
  for (size_t i = 0; expected.size() < 5000; ++i)
    expected.push_back(static_cast<char>('a' + i % 26));
  Transmit(expected.substr(0, 4096));
  EXPECT_EQ(state.sent, "012");
  EXPECT_EQ(line->ModemLines() & 0x04, 0x04) << "at the mark CTS is still up";
  Transmit(expected.substr(4096));
  EXPECT_EQ(line->ModemLines() & 0x04, 0) << "above 4096 queued bytes CTS drops";
  EXPECT_NE(line->NextChangeNanos(), UINT64_MAX) << "the drop is a change for the port";
  line->Advance(Now());
  // Room for all but 1023 bytes: CTS rises again below 1024.
  state.room = 5000 - 3 - 1024;
  line->NextChangeNanos();
  EXPECT_EQ(line->ModemLines() & 0x04, 0) << "1024 queued: still held";
  state.room = 1;
  EXPECT_NE(line->NextChangeNanos(), UINT64_MAX);
  EXPECT_EQ(line->ModemLines(), kUp);
  state.room = SIZE_MAX;
  line->NextChangeNanos();
  EXPECT_EQ(state.sent, expected) << "nothing lost, nothing reordered";
}

TEST_F(ConnectionLineTest, TheCallersBytesAreAChangeAtOnceAndWaitWhileRtsIsLow) {
  line->LineControl(Now(), true, false);
  EXPECT_EQ(line->NextChangeNanos(), UINT64_MAX) << "nothing arrived";
  state.incoming = "ATZ\r";
  Later();
  EXPECT_EQ(line->NextChangeNanos(), Now())
      << "due when the line looked, not back when the port last reported";
  line->Advance(Now());
  EXPECT_EQ(line->NextChangeNanos(), UINT64_MAX) << "seen by the port";
  EXPECT_EQ(Take(), "") << "RTS is low";
  line->LineControl(Now(), true, true);
  EXPECT_EQ(Take(), "ATZ\r");
}

// A running program's line looks at the connection once a millisecond; a wait that the
// connection's input ended makes it look at once.
TEST_F(ConnectionLineTest, TheConnectionIsLookedAtWhenAWaitOnItEndsOrAMillisecondPassed) {
  line->LineControl(Now(), true, true);
  EXPECT_EQ(line->NextChangeNanos(), UINT64_MAX);
  state.incoming = "1";
  clock.MoveTo(Now() + kHostLinePollNanos - 1);
  EXPECT_EQ(line->NextChangeNanos(), UINT64_MAX) << "not looked at yet";
  line->Woken();
  EXPECT_NE(line->NextChangeNanos(), UINT64_MAX);
  line->Advance(Now());
  EXPECT_EQ(Take(), "1");
  state.incoming = "2";
  EXPECT_EQ(line->NextChangeNanos(), UINT64_MAX);
  Later();
  EXPECT_NE(line->NextChangeNanos(), UINT64_MAX);
  EXPECT_EQ(Take(), "2");
}

// The rest of a flood waits in the connection, and the scheduler does not wait on it.
TEST_F(ConnectionLineTest, OnlyAReadAheadIsTakenFromTheConnection) {
  line->LineControl(Now(), true, true);
  state.incoming = std::string(kHostLineReadAhead + 10, 'k');
  line->NextChangeNanos();
  EXPECT_EQ(state.incoming.size(), 10u) << "the rest waits in the connection";
  bool toRead = true, toWrite = true;
  line->WaitFd(&toRead, &toWrite);
  EXPECT_FALSE(toRead) << "a full read-ahead waits for no input";
  EXPECT_FALSE(toWrite);
  EXPECT_EQ(Take().size(), kHostLineReadAhead);
  line->WaitFd(&toRead, &toWrite);
  EXPECT_TRUE(toRead);
  Later();
  line->NextChangeNanos();
  EXPECT_EQ(Take(), std::string(10, 'k'));
}

// A caller who sends only commands (IAC NOP without end) fills the read-ahead as data does;
// each of those bytes leaves it when its frame time has passed, so the caller is read at
// the line's rate (240 bytes a second at 2400 bps 8N1) and the rest waits in the connection.
TEST_F(ConnectionLineTest, BytesWithoutDataCountInTheReadAheadUntilTheirFrameTimeHasPassed) {
  HostLineSettings settings;
  settings.baud = 2400;
  line->LineSettings(Now(), settings);
  line->LineControl(Now(), true, true);
  state.commandsOnly = true;
  const size_t sent = 100000;
  state.incoming = std::string(sent, 'n');
  line->NextChangeNanos();
  EXPECT_EQ(sent - state.incoming.size(), kHostLineReadAhead);
  bool toRead = true, toWrite = true;
  line->WaitFd(&toRead, &toWrite);
  EXPECT_FALSE(toRead) << "a read-ahead full of commands waits for no input";
  for (int i = 0; i < 1000; ++i) {  // one second of machine time
    Later();
    line->NextChangeNanos();
  }
  const size_t read = sent - state.incoming.size();
  EXPECT_GE(read, kHostLineReadAhead + 239);
  EXPECT_LE(read, kHostLineReadAhead + 240);
  EXPECT_EQ(Take(), "");
}

TEST_F(ConnectionLineTest, ALostConnectionDropsTheModemLinesAndDiscardsWhatWasQueued) {
  state.room = 0;
  Transmit("lost");
  state.gone = true;
  Later();
  EXPECT_NE(line->NextChangeNanos(), UINT64_MAX);
  line->Advance(Now());
  EXPECT_EQ(line->ModemLines(), 0);
  EXPECT_EQ(line->Queued(), 0u);
  Transmit("more");  // the port goes on sending into the void
  EXPECT_EQ(line->Queued(), 0u);
}

TEST_F(ConnectionLineTest, DtrRtsAndTheSettingsGoOnToTheConnection) {
  line->LineControl(Now(), true, false);
  EXPECT_TRUE(state.dtr);
  EXPECT_FALSE(state.rts);
  HostLineSettings settings;
  settings.baud = 2400;
  settings.parity = 'E';
  settings.dataBits = 7;
  line->LineSettings(Now(), settings);
  EXPECT_EQ(state.settings, settings);
}

// At exit a port hands over its last bytes at the times they will leave; they are sent
// then, not before.
TEST_F(ConnectionLineTest, TheDrainSendsEachQueuedByteAtItsTime) {
  const HostClock wall = WallFollowingClock();
  line.reset(
      new HostConnectionLine(std::unique_ptr<HostConnection>(new FakeConnection(&state)), wall));
  line->LineTransmit(50000, 'a');
  line->LineTransmit(90000, 'b');
  EXPECT_EQ(state.sent, "");
  line->Drain(kNanosPerSecond);
  EXPECT_EQ(state.sent, "ab");
  EXPECT_GE(wall.Nanos(), 90000u);
  line.reset();
}

TEST_F(ConnectionLineTest, TheDrainGivesUpOnAConnectionThatTakesNothing) {
  state.room = 0;
  Transmit("stuck");
  line->Drain(20 * 1000 * 1000);
  EXPECT_EQ(state.sent, "");
  EXPECT_EQ(line->Queued(), 5u);
}

}  // namespace

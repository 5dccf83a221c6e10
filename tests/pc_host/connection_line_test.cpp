// The line over a real connection: the caller's bytes to the port as it takes them, the
// port's bytes to the connection as they leave (queued, never lost, while it cannot take
// them), the connection's state as modem lines, DTR, RTS and settings passed on.
#include "pc/host/lines/connection_line.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "pc/host/machine/clock.h"

namespace {

// The machine clock and the wall clock, which keep together unless a test parts them.
uint64_t fakeNow = 0;
uint64_t fakeLag = 0;
uint64_t FakeClock() {
  return fakeNow;
}
uint64_t FakeWall() {
  return fakeNow + fakeLag;
}

// A connection that takes at most `room` bytes until given more, and hands over `incoming`.
struct FakeState {
  std::string sent;
  std::vector<std::pair<uint64_t, size_t>> writes;  // the wall time and count of each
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
    if (count > 0) state_->writes.emplace_back(FakeWall(), count);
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
    fakeNow = 1000;
    fakeLag = 0;
    line.reset(new HostConnectionLine(std::unique_ptr<HostConnection>(new FakeConnection(&state)),
                                      FakeClock, FakeWall));
  }
  // On past the time the line looks at the connection again.
  static void Later() { fakeNow += kHostLinePollNanos; }
  void Transmit(const std::string& bytes) {
    for (char ch : bytes) line->LineTransmit(fakeNow, static_cast<uint8_t>(ch));
  }
  // What the port takes while the line says a change is due.
  std::string Take() {
    std::string taken;
    uint8_t byte;
    while (line->TakeByte(&byte)) taken.push_back(static_cast<char>(byte));
    return taken;
  }

  FakeState state;
  std::unique_ptr<HostConnectionLine> line;
};

// The first byte goes at once; those that leave within the next millisecond go together.
TEST_F(ConnectionLineTest, TheBytesGoToTheConnectionAsTheyLeaveAtMostOneWriteAMillisecond) {
  EXPECT_EQ(line->ModemLines(), kUp);
  Transmit("AT");
  EXPECT_EQ(state.sent, "A");
  EXPECT_EQ(line->WakeNanos(), fakeNow + kHostLineWriteNanos);
  fakeNow += kHostLineWriteNanos - 1;
  Transmit("Z");
  line->NextChangeNanos();
  EXPECT_EQ(state.sent, "A");
  ++fakeNow;
  line->NextChangeNanos();
  EXPECT_EQ(state.sent, "ATZ");
  EXPECT_EQ(state.writes.size(), 2u);
  EXPECT_EQ(line->Queued(), 0u);
  EXPECT_EQ(line->WakeNanos(), UINT64_MAX);
}

// The machine clock lags the wall clock (the host stopped, or the caller came long after the
// start) and catches up: the port lets a run of bytes go at once on the wall clock. They
// still reach the caller a frame apart, within a millisecond, in a write a millisecond at
// most; a look that comes late sends no burst either.
TEST_F(ConnectionLineTest, NoByteLeavesSoonerAfterTheOneBeforeThanItsFrameOnTheWallClock) {
  const struct {
    uint32_t baud;
    uint64_t lateLookNanos;  // the host stops this long once, halfway
  } rows[] = {{2400, 0},
              {2400, 50 * kNanosPerMillisecond},
              {115200, 0},
              {115200, 20 * kNanosPerMillisecond}};
  constexpr uint64_t kStep = 50 * 1000;  // how often the scheduler looks
  constexpr size_t kBytes = 100;
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.baud) + " bps, late look " + std::to_string(row.lateLookNanos));
    state = FakeState{};
    SetUp();
    HostLineSettings settings;
    settings.baud = row.baud;
    line->LineSettings(fakeNow, settings);
    const uint64_t frame = 10 * kNanosPerSecond / row.baud;
    fakeLag = 10 * kNanosPerSecond;
    const uint64_t start = FakeWall();
    for (size_t i = 0; i < kBytes; ++i) line->LineTransmit(fakeNow + i * frame, 'x');
    std::vector<uint64_t> left(state.sent.size(), start);  // when each byte reached it
    fakeNow += kBytes * frame;  // caught up on the machine clock, not yet on the wall
    fakeLag -= kBytes * frame;
    bool stopped = row.lateLookNanos == 0;
    while (state.sent.size() < kBytes &&
           FakeWall() < start + 2 * kBytes * frame + row.lateLookNanos) {
      fakeNow += kStep;
      if (!stopped && state.sent.size() >= kBytes / 2) fakeLag += row.lateLookNanos, stopped = true;
      line->NextChangeNanos();
      left.resize(state.sent.size(), FakeWall());
    }
    ASSERT_EQ(state.sent.size(), kBytes);
    for (size_t i = 1; i < kBytes; ++i)
      ASSERT_GE(left[i] + kHostLineWriteNanos, left[i - 1] + frame) << "byte " << i;
    EXPECT_GE(left.back() - left.front() + kHostLineWriteNanos, (kBytes - 1) * frame);
    for (size_t i = 1; i < state.writes.size(); ++i)
      ASSERT_GE(state.writes[i].first - state.writes[i - 1].first, kHostLineWriteNanos);
  }
}

// The scheduler sleeps until a queued byte may leave, or, while the connection is full,
// until it has room.
TEST_F(ConnectionLineTest, AWaitEndsWhenTheNextByteMayLeaveOrWhenAFullConnectionHasRoom) {
  HostLineSettings settings;
  settings.baud = 2400;
  line->LineSettings(fakeNow, settings);
  Transmit("ab");
  EXPECT_EQ(state.sent, "a");
  const uint64_t frame = 10 * kNanosPerSecond / 2400;
  EXPECT_GE(line->WakeNanos(), fakeNow + frame - kHostLineWriteNanos) << "a little early";
  EXPECT_LE(line->WakeNanos(), fakeNow + frame);
  bool toRead = false, toWrite = true;
  line->WaitFd(&toRead, &toWrite);
  EXPECT_FALSE(toWrite) << "room is no reason to wake";
  state.room = 0;
  fakeNow = line->WakeNanos();
  line->NextChangeNanos();
  EXPECT_EQ(line->WakeNanos(), UINT64_MAX);
  line->WaitFd(&toRead, &toWrite);
  EXPECT_TRUE(toWrite);
  state.room = SIZE_MAX;
  line->Woken();
  line->NextChangeNanos();
  EXPECT_EQ(state.sent, "ab");
}

TEST_F(ConnectionLineTest, WhatTheConnectionCannotTakeStaysQueuedInOrderAndCtsDropsWhileMuchIs) {
  state.room = 3;
  std::string expected = "0123456789";
  for (size_t i = 0; expected.size() < 5000; ++i)
    expected.push_back(static_cast<char>('a' + i % 26));
  Transmit(expected.substr(0, 4096));
  Later();
  line->NextChangeNanos();
  EXPECT_EQ(state.sent, "012");
  EXPECT_EQ(line->ModemLines() & 0x04, 0x04) << "at the mark CTS is still up";
  Transmit(expected.substr(4096));
  EXPECT_EQ(line->ModemLines() & 0x04, 0) << "above 4096 queued bytes CTS drops";
  EXPECT_NE(line->NextChangeNanos(), UINT64_MAX) << "the drop is a change for the port";
  line->Advance(fakeNow);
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
  line->LineControl(fakeNow, true, false);
  EXPECT_EQ(line->NextChangeNanos(), UINT64_MAX) << "nothing arrived";
  state.incoming = "ATZ\r";
  Later();
  EXPECT_EQ(line->NextChangeNanos(), fakeNow)
      << "due when the line looked, not back when the port last reported";
  line->Advance(fakeNow);
  EXPECT_EQ(line->NextChangeNanos(), UINT64_MAX) << "seen by the port";
  EXPECT_EQ(Take(), "") << "RTS is low";
  line->LineControl(fakeNow, true, true);
  EXPECT_EQ(Take(), "ATZ\r");
}

// A running program's line looks at the connection once a millisecond; a wait that the
// connection's input ended makes it look at once.
TEST_F(ConnectionLineTest, TheConnectionIsLookedAtWhenAWaitOnItEndsOrAMillisecondPassed) {
  line->LineControl(fakeNow, true, true);
  EXPECT_EQ(line->NextChangeNanos(), UINT64_MAX);
  state.incoming = "1";
  fakeNow += kHostLinePollNanos - 1;
  EXPECT_EQ(line->NextChangeNanos(), UINT64_MAX) << "not looked at yet";
  line->Woken();
  EXPECT_NE(line->NextChangeNanos(), UINT64_MAX);
  line->Advance(fakeNow);
  EXPECT_EQ(Take(), "1");
  state.incoming = "2";
  EXPECT_EQ(line->NextChangeNanos(), UINT64_MAX);
  Later();
  EXPECT_NE(line->NextChangeNanos(), UINT64_MAX);
  EXPECT_EQ(Take(), "2");
}

// The rest of a flood waits in the connection, and the scheduler does not wait on it.
TEST_F(ConnectionLineTest, OnlyAReadAheadIsTakenFromTheConnection) {
  line->LineControl(fakeNow, true, true);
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
  line->LineSettings(fakeNow, settings);
  line->LineControl(fakeNow, true, true);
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
  line->Advance(fakeNow);
  EXPECT_EQ(line->ModemLines(), 0);
  EXPECT_EQ(line->Queued(), 0u);
  Transmit("more");  // the port goes on sending into the void
  EXPECT_EQ(line->Queued(), 0u);
}

TEST_F(ConnectionLineTest, DtrRtsAndTheSettingsGoOnToTheConnection) {
  line->LineControl(fakeNow, true, false);
  EXPECT_TRUE(state.dtr);
  EXPECT_FALSE(state.rts);
  HostLineSettings settings;
  settings.baud = 2400;
  settings.parity = 'E';
  settings.dataBits = 7;
  line->LineSettings(fakeNow, settings);
  EXPECT_EQ(state.settings, settings);
}

// At exit a port hands over its last bytes at the times they will leave; they are sent
// then, not before.
TEST_F(ConnectionLineTest, TheDrainSendsEachQueuedByteAtItsTime) {
  struct Stepping {
    static uint64_t Clock() { return fakeNow += 100 * 1000; }
  };
  line.reset(new HostConnectionLine(std::unique_ptr<HostConnection>(new FakeConnection(&state)),
                                    Stepping::Clock, Stepping::Clock));
  fakeNow = 0;
  line->LineTransmit(5 * kNanosPerMillisecond, 'a');
  line->LineTransmit(9 * kNanosPerMillisecond, 'b');
  EXPECT_EQ(state.sent, "");
  line->Drain(kNanosPerSecond);
  EXPECT_EQ(state.sent, "ab");
  ASSERT_EQ(state.writes.size(), 2u);
  EXPECT_GE(state.writes[0].first, 5 * kNanosPerMillisecond);
  EXPECT_GE(state.writes[1].first, 9 * kNanosPerMillisecond);
}

TEST_F(ConnectionLineTest, TheDrainGivesUpOnAConnectionThatTakesNothing) {
  state.room = 0;
  Transmit("stuck");
  line->Drain(20 * 1000 * 1000);
  EXPECT_EQ(state.sent, "");
  EXPECT_EQ(line->Queued(), 5u);
}

}  // namespace

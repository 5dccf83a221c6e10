// The UART driver's data path against the UART models: bytes through the output ring and
// the interrupt service to the line, one interrupt a byte, RTS/CTS flow control, the
// flushes, the 8250B's end of interrupt, and the drains.
#include <gtest/gtest.h>

#include <algorithm>

#include "comm/port.h"
#include "runtime/heap.h"
#include "uart_rig.h"

namespace {

using namespace uart_rig;

constexpr uint64_t kMillisecond = 1000000;

class UartDataPathTest : public ::testing::Test {
 protected:
  // COM1 opened and set up as the door core does it.
  PortHandle OpenAsTheDoorDoes(Port& port) {
    PrepareAsTheDoorDoes(kCom1);
    PortHandle handle = nullptr;
    PortOpen(handle, 0, 5000, 5000);
    EXPECT_EQ(PortStatus, 0);
    PortSetDtr(handle, true);
    PortSetRts(handle, true);
    PortHardwareFlowOn(handle, 4000, 500, 0x0A);
    PortOptionsOff(handle, 0x20);
    port.writes.clear();
    return handle;
  }
  // Every byte of `text` through the output wait of the door core.
  void Send(PortHandle handle, const std::string& text) {
    for (char ch : text) {
      ASSERT_TRUE(rig.RunUntil([&] { return PortCanWrite(handle); }, 60000 * kMillisecond));
      PortWriteByte(handle, static_cast<uint8_t>(ch));
      ASSERT_EQ(PortStatus, 0);
    }
  }
  static std::string Text(size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) text.push_back(static_cast<char>('A' + i % 26));
    return text;
  }

  Rig rig;
};

TEST_F(UartDataPathTest, BytesLeaveInOrderWithOneInterruptEach) {
  struct Case {
    HostUartType type;
    uint32_t baud;
  } cases[] = {{HostUartType::U16550A, 38400},
               {HostUartType::U16450, 2400},
               {HostUartType::U8250B, 115200},
               {HostUartType::U16550, 9600}};
  for (const Case& c : cases) {
    Rig fresh;
    Port& port = fresh.AddUart(kCom1, 4, c.type, "0s dcd 1\n0s cts 1\n0s dsr 1\n", c.baud);
    PortHandle handle = OpenAsTheDoorDoes(port);
    const std::string text = Text(12000);  // more than the ring holds
    const int eoisBefore = fresh.pics.first.endOfInterrupts;
    for (char ch : text) {
      ASSERT_TRUE(fresh.RunUntil([&] { return PortCanWrite(handle); }, 60000 * kMillisecond));
      PortWriteByte(handle, static_cast<uint8_t>(ch));
    }
    ASSERT_TRUE(fresh.RunUntil([&] { return port.capture.bytes.size() == text.size(); },
                               60000 * kMillisecond));
    fresh.RunFor(10 * kMillisecond);
    EXPECT_EQ(port.capture.bytes, text) << c.baud;
    // One interrupt a byte: each sends the next, the last finds the ring empty. The
    // foreground's IER write that starts the burst may add one.
    const int interrupts = fresh.pics.first.endOfInterrupts - eoisBefore;
    EXPECT_GE(interrupts, static_cast<int>(text.size())) << c.baud;
    EXPECT_LE(interrupts, static_cast<int>(text.size()) + 1) << c.baud;
    EXPECT_EQ(Rig::ReadReg(port, kIer), 0x0D) << "idle again";
    EXPECT_TRUE(handle->TxIdle);
    EXPECT_EQ(handle->OutCount, 0);
    PortClose(handle);
  }
}

TEST_F(UartDataPathTest, TheFirstByteGoesOutFromTheForegroundAndIerFollowsTheBurst) {
  Port& port = rig.AddUart(kCom1, 4);
  PortHandle handle = OpenAsTheDoorDoes(port);
  const bool wereOn = PcInterruptsOff();
  PortWriteByte(handle, 'A');
  // Before any interrupt: the byte is in the UART, IER asks for THR empty.
  EXPECT_EQ(port.WritesTo(1), std::vector<uint8_t>({0x0F}));
  EXPECT_EQ(port.WritesTo(0), std::vector<uint8_t>({'A'}));
  EXPECT_EQ(handle->OutCount, 0);
  EXPECT_FALSE(handle->TxIdle);
  EXPECT_TRUE(handle->ThreActive);
  PcInterruptsRestore(wereOn);
  rig.RunFor(kMillisecond);
  EXPECT_EQ(Rig::ReadReg(port, kIer), 0x0D);
  EXPECT_FALSE(handle->ThreActive);
  EXPECT_EQ(port.capture.bytes, "A");
}

TEST_F(UartDataPathTest, AFullRingRefusesTheByte) {
  Port& port = rig.AddUart(kCom1, 4, HostUartType::U16550A, "0s dcd 1\n");  // CTS low
  PortHandle handle = OpenAsTheDoorDoes(port);
  for (int i = 0; i < 5000; ++i) PortWriteByte(handle, 'x');
  EXPECT_EQ(PortStatus, 0);
  EXPECT_FALSE(PortCanWrite(handle));
  PortWriteByte(handle, 'y');
  EXPECT_EQ(PortStatus, 12921);
  EXPECT_EQ(handle->OutCount, 5000);
}

TEST_F(UartDataPathTest, CtsLowHoldsTheOutputUntilTheModemStatusInterruptStartsIt) {
  Port& port = rig.AddUart(kCom1, 4, HostUartType::U16550A, "0s dcd 1\n0s dsr 1\n500ms cts 1\n");
  PortHandle handle = OpenAsTheDoorDoes(port);
  Send(handle, "HELLO");
  EXPECT_EQ(handle->OutCount, 5);
  EXPECT_EQ(handle->TxBlocked, 1);
  rig.RunFor(300 * kMillisecond);
  EXPECT_EQ(port.capture.bytes, "");
  EXPECT_TRUE(PortTransmitterEmpty(handle)) << "held by CTS, the UART is empty";
  // No foreground call from here on.
  rig.RunFor(400 * kMillisecond);
  EXPECT_EQ(port.capture.bytes, "HELLO");
  EXPECT_EQ(handle->TxBlocked, 0);
}

// With the door core's setting the 4000th waiting byte is stored and the next one drops RTS.
TEST_F(UartDataPathTest, AFloodingCallerIsHeldBackByRtsFromTheByteAfterThe4000th) {
  struct Case {
    HostUartType type;
    int bytes;
    bool held;
  } cases[] = {{HostUartType::U16450, 4000, false},
               {HostUartType::U16450, 4001, true},
               {HostUartType::U16550A, 4000, false},
               {HostUartType::U16550A, 4001, true}};
  for (const Case& c : cases) {
    Rig fresh;
    Port& port =
        fresh.AddUart(kCom1, 4, c.type,
                      "0s dcd 1\n0s dsr 1\n0s cts 1\n0s send " + std::to_string(c.bytes) + "x41\n");
    PortHandle handle = OpenAsTheDoorDoes(port);
    ASSERT_TRUE(fresh.RunUntil([&] { return handle->InCount == c.bytes; }, 3000 * kMillisecond))
        << c.bytes;
    fresh.RunFor(10 * kMillisecond);
    EXPECT_EQ(handle->HwRxHeld, c.held) << c.bytes;
    EXPECT_EQ(port.capture.rts, !c.held) << c.bytes;
  }
}

TEST_F(UartDataPathTest, HeldInputStopsTheCallerUntilTheFlushAndTheOutputGoesOn) {
  Port& port = rig.AddUart(kCom1, 4, HostUartType::U16550A,
                           "0s dcd 1\n0s dsr 1\n0s cts 1\n0s send 6000x41\n");
  PortHandle handle = OpenAsTheDoorDoes(port);
  ASSERT_TRUE(rig.RunUntil([&] { return handle->HwRxHeld; }, 5000 * kMillisecond));
  rig.RunFor(500 * kMillisecond);
  EXPECT_LE(handle->InCount, 4001 + 16) << "the caller stops: at most a FIFO's worth more";
  EXPECT_EQ(handle->InOverflow, 0);
  Send(handle, "OUT");
  rig.RunFor(10 * kMillisecond);
  EXPECT_EQ(port.capture.bytes, "OUT");
  PortFlushInput(handle);
  EXPECT_EQ(handle->InCount, 0);
  EXPECT_FALSE(handle->HwRxHeld);
  EXPECT_TRUE(port.capture.rts);
  EXPECT_TRUE(port.capture.dtr);
  ASSERT_TRUE(rig.RunUntil([&] { return handle->InCount > 0; }, 100 * kMillisecond))
      << "the caller sends again";
}

TEST_F(UartDataPathTest, WithoutFlowControlAFullInputRingCountsOverflow) {
  Port& port =
      rig.AddUart(kCom1, 4, HostUartType::U16550A, "0s dcd 1\n0s cts 1\n0s send 5100x42\n", 115200);
  PortHandle handle = nullptr;
  PortOpen(handle, 0, 5000, 5000);
  ASSERT_EQ(PortStatus, 0);
  ASSERT_TRUE(rig.RunUntil([&] { return handle->InCount + handle->InOverflow == 5100; },
                           2000 * kMillisecond));
  EXPECT_EQ(handle->InCount, 5000);
  EXPECT_EQ(handle->InOverflow, 100);
  EXPECT_TRUE(port.capture.rts) << "no flow control: RTS stays";
}

TEST_F(UartDataPathTest, SetHardwareFlowChecksItsArguments) {
  Port& port = rig.AddUart(kCom1, 4);
  PortHandle handle = OpenAsTheDoorDoes(port);
  struct Case {
    uint16_t full, resume, options, status;
    uint8_t watchMask, watchLevels, rxLines, rxNormal;
  } cases[] = {
      {4000, 500, 0x0A, 0, 0x10, 0x10, 0x02, 0x02},
      {4000, 500, 0x00, 18904, 0x10, 0x10, 0x02, 0x02},  // refused: the last setting stays
      {5001, 500, 0x02, 18901, 0x10, 0x10, 0x02, 0x02},
      {4000, 4001, 0x01, 18901, 0x10, 0x10, 0x02, 0x02},
      {4000, 9, 0x01, 18901, 0x10, 0x10, 0x02, 0x02},
      {5, 5, 0x0C, 0, 0x30, 0x30, 0x00, 0x00},  // no input hold: marks not checked
      {10, 10, 0xFF, 0, 0x30, 0x00, 0x03, 0x00},
      {5000, 10, 0x03, 0, 0x00, 0x00, 0x03, 0x03},
  };
  for (const Case& c : cases) {
    PortDriver.SetHardwareFlow(handle, true, c.full, c.resume, c.options);
    EXPECT_EQ(PortStatus, c.status) << c.options << " " << c.full;
    EXPECT_EQ(handle->HwWatchMask, c.watchMask) << c.options;
    EXPECT_EQ(handle->HwWatchLevels, c.watchLevels) << c.options;
    EXPECT_EQ(handle->HwRxLines, c.rxLines) << c.options;
    EXPECT_EQ(handle->HwRxNormal, c.rxNormal) << c.options;
  }
  PortDriver.SetHardwareFlow(handle, false, 0, 0, 0);
  EXPECT_EQ(handle->HwRxLines, 0);
  EXPECT_EQ(handle->HwWatchMask, 0);
}

TEST_F(UartDataPathTest, The8250BEndsItsInterruptsWithoutTheIerRewrite) {
  struct Case {
    HostUartType type;
    bool rewrite;
  } cases[] = {{HostUartType::U8250B, false}, {HostUartType::U16450, true}};
  for (const Case& c : cases) {
    Rig fresh;
    Port& port = fresh.AddUart(kCom1, 4, c.type);
    PortHandle handle = OpenAsTheDoorDoes(port);
    EXPECT_EQ(handle->Is8250B, !c.rewrite);
    Send(handle, "AB");
    fresh.RunFor(2 * kMillisecond);
    EXPECT_EQ(port.capture.bytes, "AB");
    // The rewrite is a 0 followed by the value read back; without it IER only ever gets
    // the sending and idle values.
    const std::vector<uint8_t> ier = port.WritesTo(1);
    EXPECT_EQ(std::count(ier.begin(), ier.end(), 0x00) > 0, c.rewrite);
    EXPECT_EQ(std::count(ier.begin(), ier.end(), 0x0F) > 0, true);
  }
}

TEST_F(UartDataPathTest, DrainingEndsWhenTheRingEmptiesOrTheTimeRunsOut) {
  Port& port = rig.AddUart(kCom1, 4, HostUartType::U16550A, "0s dcd 1\n0s cts 1\n", 2400);
  PortHandle handle = OpenAsTheDoorDoes(port);
  Send(handle, Text(200));  // 0.83 s at 2400 bps
  PortDrainOutput(handle, 10);
  EXPECT_EQ(PortStatus, 12923) << "10 ticks are not enough";
  EXPECT_GT(handle->OutCount, 0);
  PortDrainOutput(handle, 0);
  EXPECT_EQ(PortStatus, 12923);
  PortDrainOutput(handle, 100);
  EXPECT_EQ(PortStatus, 0);
  EXPECT_EQ(handle->OutCount, 0);
  PortDrainOutput(handle, 0);
  EXPECT_EQ(PortStatus, 0) << "nothing queued: no wait";
}

bool abortNow = false;
bool AbortWhenAsked() {
  return abortNow;
}

TEST_F(UartDataPathTest, TheAbortHookEndsADrain) {
  Port& port = rig.AddUart(kCom1, 4, HostUartType::U16550A, "0s dcd 1\n0s cts 1\n", 2400);
  PortHandle handle = OpenAsTheDoorDoes(port);
  Send(handle, Text(50));
  handle->AbortHook = AbortWhenAsked;
  abortNow = true;
  PortDrainOutput(handle, 100);
  EXPECT_EQ(PortStatus, 12926);
  abortNow = false;
}

// The door's exit waits through a hold of CTS of up to 92 ticks (5 s); `hold` 0 is the
// plain stall rule of 10 ticks without a byte leaving.
TEST_F(UartDataPathTest, TheExitDrainWaitsWhileBytesLeaveAndStopsWhenTheyDoNot) {
  constexpr uint16_t kDoorHold = 92;
  struct Case {
    const char* script;
    uint32_t baud;
    uint16_t hold;
    bool all;  // the caller gets every byte
    uint16_t status;
    uint64_t leastWait, mostWait;
  } cases[] = {
      // 1200 bytes at 2400 bps take 5 s: all arrive.
      {"0s dcd 1\n0s cts 1\n", 2400, kDoorHold, true, 0, 4900 * kMillisecond, 5100 * kMillisecond},
      // CTS drops after 1 s for good: the wait ends 10 ticks (0.55 s) after the last byte
      // without a hold allowance, 92 ticks (5.05 s) after it with the door's.
      {"0s dcd 1\n0s cts 1\n1s cts 0\n", 2400, 0, false, 12923, 1500 * kMillisecond,
       1700 * kMillisecond},
      {"0s dcd 1\n0s cts 1\n1s cts 0\n", 2400, kDoorHold, false, 12923, 6000 * kMillisecond,
       6300 * kMillisecond},
      // CTS low from the start for good: nothing leaves, the wait ends after 5 s.
      {"0s dcd 1\n", 2400, kDoorHold, false, 12923, 5000 * kMillisecond, 5300 * kMillisecond},
      // Holds shorter than 5 s, at the start and in the middle: every byte arrives.
      {"0s dcd 1\n3s cts 1\n", 2400, kDoorHold, true, 0, 7900 * kMillisecond, 8100 * kMillisecond},
      {"0s dcd 1\n0s cts 1\n1s cts 0\n4900ms cts 1\n", 2400, kDoorHold, true, 0,
       8800 * kMillisecond, 9000 * kMillisecond},
      // A hold of 6 s in the middle ends the wait 5 s into it, and CTS rising later is
      // too late. (While the program waits, the clock moves from one device event to the
      // next, so the end is seen with CTS rising at 7 s: one more byte has left then.)
      {"0s dcd 1\n0s cts 1\n1s cts 0\n7s cts 1\n", 2400, kDoorHold, false, 12923,
       6000 * kMillisecond, 7100 * kMillisecond},
      // The caller hangs up 1 s after the machine's start (a few microseconds before the
      // wait's): the wait ends there, also while CTS holds the output.
      {"0s dcd 1\n0s cts 1\n1s dcd 0\n", 2400, kDoorHold, false, 12926, 990 * kMillisecond,
       1100 * kMillisecond},
      {"0s dcd 1\n0s cts 1\n1s cts 0\n2s dcd 0\n", 2400, kDoorHold, false, 12926,
       1990 * kMillisecond, 2100 * kMillisecond},
      // At 5 bps a character takes 2 s, longer than 10 ticks: every one is waited for.
      {"0s dcd 1\n0s cts 1\n", 5, kDoorHold, true, 0, 2399 * 1000 * kMillisecond,
       2410 * 1000 * kMillisecond},
  };
  for (const Case& c : cases) {
    Rig fresh;
    Port& port = fresh.AddUart(kCom1, 4, HostUartType::U16550A, c.script, c.baud);
    PortHandle handle = OpenAsTheDoorDoes(port);
    const std::string text = Text(1200);
    const bool wereOn = PcInterruptsOff();
    for (char ch : text) PortWriteByte(handle, static_cast<uint8_t>(ch));
    PcInterruptsRestore(wereOn);
    const uint64_t start = NowNanos();
    PortDrainWhileSending(handle, 10, c.hold);
    const uint64_t waited = NowNanos() - start;
    EXPECT_EQ(PortStatus, c.status) << c.script << c.hold;
    EXPECT_GE(waited, c.leastWait) << c.script << c.hold;
    EXPECT_LT(waited, c.mostWait) << c.script << c.hold;
    fresh.RunFor(10 * kMillisecond);
    EXPECT_EQ(port.capture.bytes == text, c.all) << c.script << c.hold;
  }
}

}  // namespace

namespace {

// At 75 bps a character takes 133 ms. A modem-status interrupt while a byte waits in THR
// sends the next one at once, which must wait for THR however long the byte takes to move
// on, not overwrite it.
TEST_F(UartDataPathTest, AtASlowRateTheDirectSendWaitsForTheHoldingRegister) {
  Port& port =
      rig.AddUart(kCom1, 4, HostUartType::U16450, "0s dcd 1\n0s cts 1\n0s dsr 1\n50ms dsr 0\n", 75);
  PortHandle handle = OpenAsTheDoorDoes(port);
  Send(handle, "ABC");
  rig.RunFor(1000 * kMillisecond);
  EXPECT_EQ(port.capture.bytes, "ABC");
}

}  // namespace

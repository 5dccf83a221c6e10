// The UART models against the datasheets' register values: each register read and
// written through the bus with literal offsets and bits, time moved by the machine's
// scheduler from event to event.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/cpu.h"
#include "pc/host/devices/uart.h"
#include "pc/host/lines/script_line.h"
#include "pc/host/machine/bus.h"
#include "pc/host/machine/scheduler.h"
#include "tests/support/script_events.h"
#include "tests/support/test_machine.h"

namespace {

// Offsets of the registers, as the datasheets number them.
constexpr uint16_t kData = 0, kIer = 1, kIir = 2, kLcr = 3, kMcr = 4, kLsr = 5, kMsr = 6, kScr = 7;

// One frame of 8N1 at a divisor: 10 bits of divisor / 115200 s.
constexpr uint64_t Frame8N1(uint64_t divisor) {
  return divisor * 20 * 1000000000ULL / 230400;
}

class RecordingIrq : public HostIrqLine {
 public:
  void SetLevel(bool high) override {
    if (high && !level) ++risingEdges;
    level = high;
  }
  bool level = false;
  int risingEdges = 0;
};

// What the UART put out, one text per event.
class RecordingSink : public HostLineSink {
 public:
  void LineTransmit(uint64_t nanos, uint8_t byte) override {
    Add(nanos, "tx " + std::to_string(byte));
  }
  void LineControl(uint64_t nanos, bool dtr, bool rts) override {
    Add(nanos, std::string("dtr ") + (dtr ? "1" : "0") + " rts " + (rts ? "1" : "0"));
  }
  void LineSettings(uint64_t nanos, const HostLineSettings& s) override {
    Add(nanos, "line " + HostLineSettingsText(s));
  }
  void Clear() {
    events.clear();
    times.clear();
  }
  void Add(uint64_t nanos, const std::string& text) {
    events.push_back(text);
    times.push_back(nanos);
  }
  std::vector<std::string> events;
  std::vector<uint64_t> times;
};

// A fresh machine whose COM1 is left empty, so that a rig can put its own UART there.
HostMachineConfig EmptyCom1() {
  HostMachineConfig config = HostTestMachineConfig();
  config.com[0].type = HostUartType::None;
  return config;
}

constexpr uint16_t kBase = 0x3F8;
constexpr uint64_t kBusCycle = 1000;  // what a port access costs the machine clock

// A UART of one type at 38400 bps with a scripted caller, a recording IRQ line and a
// recorder, at 3F8h on the bus of a fresh machine and run by its scheduler.
struct Rig {
  explicit Rig(HostUartType type, const std::string& script = "", uint32_t baud = 38400)
      : machine(EmptyCom1()),
        line(ScriptEvents(script)),
        uart(type, baud, "COM1", &irq, &line, &sink, &machine->clock) {
    machine->bus.Map(kBase, 8, &uart);
    machine->scheduler.Add(&uart);
  }
  uint8_t In(uint16_t offset) { return PcPortIn(static_cast<uint16_t>(kBase + offset)); }
  void Out(uint16_t offset, uint8_t value) {
    PcPortOut(static_cast<uint16_t>(kBase + offset), value);
  }
  uint64_t Now() { return machine->clock.Nanos(); }
  // Moves the machine clock on to `nanos`.
  void RunTo(uint64_t nanos) {
    if (nanos > Now()) machine->scheduler.Advance(nanos - Now());
  }
  // A register read that happens at machine time `nanos`.
  uint8_t ReadAt(uint64_t nanos, uint16_t offset) {
    RunTo(nanos - kBusCycle);
    return In(offset);
  }

  TestMachine machine;
  RecordingIrq irq;
  HostScriptLine line;
  RecordingSink sink;
  HostUart uart;
};

constexpr HostUartType kAllTypes[] = {HostUartType::U8250B, HostUartType::U16450,
                                      HostUartType::U16550, HostUartType::U16550A};

TEST(UartTest, StartsAsABbsLeavesItAfterAnswering) {
  for (HostUartType type : kAllTypes) {
    SCOPED_TRACE(static_cast<int>(type));
    Rig rig(type);
    EXPECT_EQ(rig.In(kIer), 0x00);
    EXPECT_EQ(rig.In(kIir), 0x01);
    EXPECT_EQ(rig.In(kLcr), 0x03);
    EXPECT_EQ(rig.In(kMcr), 0x0B);
    EXPECT_EQ(rig.In(kLsr), 0x60);
    EXPECT_EQ(rig.In(kMsr), 0x00);
    rig.Out(kLcr, 0x83);
    EXPECT_EQ(rig.In(kData), 0x03);  // 115200 / 38400
    EXPECT_EQ(rig.In(kIer), 0x00);
    rig.Out(kLcr, 0x03);
    EXPECT_EQ(rig.sink.events, (std::vector<std::string>{"dtr 1 rts 1", "line 38400 8N1"}));
    EXPECT_FALSE(rig.irq.level);
  }
}

TEST(UartTest, ScratchAndFifoBitsTellTheTypesApart) {
  struct Row {
    HostUartType type;
    uint8_t scratch;    // SCR after writing F0h
    uint8_t iirFifoOn;  // IIR after writing C1h to FCR
  };
  const Row rows[] = {{HostUartType::U8250B, 0xFF, 0x01},
                      {HostUartType::U16450, 0xF0, 0x01},
                      {HostUartType::U16550, 0xF0, 0x81},
                      {HostUartType::U16550A, 0xF0, 0xC1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.type));
    Rig rig(row.type);
    rig.Out(kScr, 0xF0);
    EXPECT_EQ(rig.In(kScr), row.scratch);
    rig.Out(kIir, 0xC1);
    EXPECT_EQ(rig.In(kIir), row.iirFifoOn);
    rig.Out(kIir, 0x00);
    EXPECT_EQ(rig.In(kIir), 0x01);
  }
}

TEST(UartTest, RegistersKeepOnlyTheirDefinedBits) {
  Rig rig(HostUartType::U16550A);
  rig.Out(kIer, 0xFF);
  EXPECT_EQ(rig.In(kIer), 0x0F);
  rig.Out(kIer, 0x00);
  rig.Out(kMcr, 0xFF);
  EXPECT_EQ(rig.In(kMcr), 0x1F);
  rig.Out(kLsr, 0x00);  // read-only: ignored
  EXPECT_EQ(rig.In(kLsr), 0x60);
}

// IIR shows the highest source; each is cleared by its own rule, uncovering the next.
TEST(UartTest, InterruptPrioritiesAndWhatClearsEach) {
  for (HostUartType type : {HostUartType::U16450, HostUartType::U16550A}) {
    SCOPED_TRACE(static_cast<int>(type));
    // Two bytes with nothing read: the second overruns the first.
    Rig rig(type, "0s dcd 1\n0s send 41 42\n");
    rig.RunTo(3 * Frame8N1(3));
    rig.Out(kIer, 0x0F);
    EXPECT_TRUE(rig.irq.level);
    EXPECT_EQ(rig.In(kIir), 0x06);  // line status: overrun
    EXPECT_EQ(rig.In(kLsr), 0x63);  // data ready, overrun, THR and transmitter empty
    EXPECT_EQ(rig.In(kLsr), 0x61);  // the error bit is gone
    EXPECT_EQ(rig.In(kIir), 0x04);  // received data
    EXPECT_EQ(rig.In(kData), 0x42);
    EXPECT_EQ(rig.In(kIir), 0x02);  // THR empty; reading IIR clears it
    EXPECT_EQ(rig.In(kIir), 0x00);  // modem status: delta DCD
    EXPECT_EQ(rig.In(kMsr), 0x88);
    EXPECT_EQ(rig.In(kMsr), 0x80);
    EXPECT_EQ(rig.In(kIir), 0x01);
    EXPECT_FALSE(rig.irq.level);
  }
}

TEST(UartTest, EnablingThrEmptyWhileEmptyRaisesItAgain) {
  Rig rig(HostUartType::U16550A);
  rig.Out(kIer, 0x02);
  EXPECT_EQ(rig.In(kIir), 0x02);
  EXPECT_EQ(rig.In(kIir), 0x01);
  EXPECT_EQ(rig.irq.risingEdges, 1);
  // The driver's end-of-interrupt rewrite: IER 0, then its value again.
  rig.Out(kIer, 0x00);
  rig.Out(kIer, 0x02);
  EXPECT_EQ(rig.irq.risingEdges, 2);
  EXPECT_EQ(rig.In(kIir), 0x02);
  // Writing THR clears it; it comes back when the byte moves on to the shift register.
  rig.Out(kIer, 0x00);
  rig.Out(kData, 0x31);
  const uint64_t start = rig.Now();
  rig.Out(kData, 0x32);
  rig.Out(kIer, 0x02);
  EXPECT_EQ(rig.In(kIir), 0x01);  // THR holds 32h behind 31h
  EXPECT_EQ(rig.ReadAt(start + Frame8N1(3), kIir), 0x02);
}

TEST(UartTest, Out2GatesTheInterruptLine) {
  Rig rig(HostUartType::U16450);
  rig.Out(kMcr, 0x03);
  rig.Out(kIer, 0x02);
  EXPECT_FALSE(rig.irq.level);
  rig.Out(kMcr, 0x0B);
  EXPECT_TRUE(rig.irq.level);
  rig.Out(kMcr, 0x03);
  EXPECT_FALSE(rig.irq.level);
  EXPECT_EQ(rig.In(kIir), 0x02);  // still pending inside the UART
}

// Frame lengths from the divisor and the line settings; THR's byte leaves after the one
// in the shift register.
TEST(UartTest, BytesLeaveOneFrameAfterAnother) {
  struct Row {
    uint8_t dll, dlm, lcr;
    uint64_t frame;
    const char* line;
  };
  const Row rows[] = {
      {0x30, 0x00, 0x03, 4166666, "line 2400 8N1"},    // 2400 8N1: 10 bits
      {0x01, 0x00, 0x03, 86805, "line 115200 8N1"},    // 115200 8N1
      {0x01, 0x00, 0x1A, 86805, "line 115200 7E1"},    // 7E1: 10 bits
      {0x01, 0x00, 0x0F, 104166, "line 115200 8O2"},   // 8O2: 12 bits
      {0x01, 0x00, 0x04, 65104, "line 115200 5N1.5"},  // 5N1.5: 7.5 bits
      {0x80, 0x01, 0x03, 33333333, "line 300 8N1"},    // 300: divisor 180h
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    Rig rig(HostUartType::U16450);
    rig.Out(kLcr, 0x80);
    rig.Out(kData, row.dll);
    rig.Out(kIer, row.dlm);
    rig.Out(kLcr, row.lcr);
    EXPECT_EQ(rig.sink.events.back(), row.line);
    EXPECT_EQ(rig.uart.FrameNanos(), row.frame);
    rig.sink.Clear();
    rig.Out(kData, 0x41);
    const uint64_t start = rig.Now();
    EXPECT_EQ(rig.In(kLsr), 0x20);  // in the shift register: THR empty, transmitter busy
    rig.Out(kData, 0x42);
    EXPECT_EQ(rig.In(kLsr), 0x00);
    rig.RunTo(start + row.frame - 1);
    EXPECT_TRUE(rig.sink.events.empty());
    EXPECT_EQ(rig.ReadAt(start + row.frame, kLsr), 0x20);
    EXPECT_EQ(rig.ReadAt(start + 2 * row.frame, kLsr), 0x60);
    EXPECT_EQ(rig.sink.events, (std::vector<std::string>{"tx 65", "tx 66"}));
    EXPECT_EQ(rig.sink.times, (std::vector<uint64_t>{start + row.frame, start + 2 * row.frame}));
  }
}

TEST(UartTest, AByteWrittenToAFullThrReplacesTheOneWaiting) {
  Rig rig(HostUartType::U16450);
  rig.Out(kData, 0x41);  // into the shift register
  rig.Out(kData, 0x42);  // waits in THR
  rig.Out(kData, 0x43);  // THR full: 42h is overwritten
  rig.RunTo(rig.Now() + 3 * Frame8N1(3));
  EXPECT_EQ(rig.sink.events,
            (std::vector<std::string>{"dtr 1 rts 1", "line 38400 8N1", "tx 65", "tx 67"}));
}

TEST(UartTest, ReceivedBytesArriveAtTheRateAndWaitForRts) {
  const uint64_t frame = Frame8N1(3);
  Rig rig(HostUartType::U16450, "1ms send 10 3x20\n");
  EXPECT_EQ(rig.ReadAt(1000000 + frame - 1, kLsr), 0x60);
  EXPECT_EQ(rig.ReadAt(1000000 + frame, kLsr), 0x61);
  EXPECT_EQ(rig.In(kData), 0x10);
  rig.Out(kMcr, 0x09);  // RTS off: the byte under way still arrives, then no more
  EXPECT_EQ(rig.ReadAt(1000000 + 2 * frame, kData), 0x20);
  EXPECT_EQ(rig.ReadAt(5000000, kLsr), 0x60);
  rig.Out(kMcr, 0x0B);
  const uint64_t raised = rig.Now();
  EXPECT_EQ(rig.ReadAt(raised + frame - 1, kLsr), 0x60);
  EXPECT_EQ(rig.ReadAt(raised + frame, kLsr), 0x61);
  EXPECT_EQ(rig.In(kData), 0x20);
  EXPECT_EQ(rig.sink.events, (std::vector<std::string>{"dtr 1 rts 1", "line 38400 8N1",
                                                       "dtr 1 rts 0", "dtr 1 rts 1"}));
}

TEST(UartTest, FifoRaisesReceivedDataAtItsTriggerLevel) {
  struct Row {
    uint8_t fcr;
    int level;
  };
  const Row rows[] = {{0x01, 1}, {0x41, 4}, {0x81, 8}, {0xC1, 14}};
  const uint64_t frame = Frame8N1(3);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.level);
    Rig rig(HostUartType::U16550A, "0s send 16x55\n");
    rig.Out(kIir, row.fcr);
    rig.Out(kIer, 0x01);
    rig.RunTo((row.level - 1) * frame);
    EXPECT_EQ(rig.In(kIir), 0xC1);
    rig.RunTo(row.level * frame);
    EXPECT_EQ(rig.In(kIir), 0xC4);
    EXPECT_TRUE(rig.irq.level);
    rig.In(kData);  // one below the level again, until the next byte is in
    EXPECT_EQ(rig.In(kIir), 0xC1);
    rig.RunTo((row.level + 1) * frame);
    EXPECT_EQ(rig.In(kIir), 0xC4);
  }
}

TEST(UartTest, FifoTimesOutAfterFourQuietCharacterTimes) {
  const uint64_t frame = Frame8N1(3);
  Rig rig(HostUartType::U16550A, "0s send 41 42\n");
  rig.Out(kIir, 0xC1);
  rig.Out(kIer, 0x01);
  const uint64_t last = 2 * frame;  // the second byte is in
  EXPECT_EQ(rig.ReadAt(last + 4 * frame - 1, kIir), 0xC1);
  EXPECT_EQ(rig.ReadAt(last + 4 * frame, kIir), 0xCC);
  EXPECT_TRUE(rig.irq.level);
  EXPECT_EQ(rig.In(kData), 0x41);  // a read clears it and starts the count again
  const uint64_t read = rig.Now();
  EXPECT_EQ(rig.In(kIir), 0xC1);
  EXPECT_EQ(rig.ReadAt(read + 4 * frame - 1, kIir), 0xC1);
  EXPECT_EQ(rig.ReadAt(read + 4 * frame, kIir), 0xCC);
  EXPECT_EQ(rig.In(kData), 0x42);
  rig.RunTo(last + 20 * frame);
  EXPECT_EQ(rig.In(kIir), 0xC1);  // empty: no time-out
}

TEST(UartTest, ByteArrivingWithTheReceiverFullIsAnOverrun) {
  const uint64_t frame = Frame8N1(3);
  // Without FIFO the new byte overwrites RBR; the 16550's FIFO does not work either.
  for (HostUartType type : {HostUartType::U8250B, HostUartType::U16550}) {
    Rig rig(type, "0s send 01 02 03\n");
    rig.Out(kIir, 0x01);
    rig.RunTo(3 * frame);
    EXPECT_EQ(rig.In(kLsr) & 0x03, 0x03);
    EXPECT_EQ(rig.In(kData), 0x03);
    EXPECT_EQ(rig.In(kLsr) & 0x03, 0x00);
  }
  // With the FIFO the 17th byte is lost and the first 16 stay.
  Rig rig(HostUartType::U16550A, "0s send 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10\n");
  rig.Out(kIir, 0x01);
  rig.RunTo(17 * frame);
  EXPECT_EQ(rig.In(kLsr), 0x63);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(rig.In(kData), i);
  EXPECT_EQ(rig.In(kLsr), 0x60);
}

TEST(UartTest, FcrClearsTheFifos) {
  const uint64_t frame = Frame8N1(3);
  Rig rig(HostUartType::U16550A, "0s send 3x41\n");
  rig.Out(kIir, 0x01);
  rig.RunTo(3 * frame);
  rig.Out(kIir, 0x03);  // clear receive
  EXPECT_EQ(rig.In(kLsr), 0x60);
  rig.Out(kData, 0x51);
  const uint64_t start = rig.Now();
  rig.Out(kData, 0x52);
  rig.Out(kData, 0x53);
  EXPECT_EQ(rig.In(kLsr), 0x00);
  rig.Out(kIir, 0x05);  // clear transmit: the byte in the shift register still goes
  EXPECT_EQ(rig.In(kLsr), 0x20);
  rig.RunTo(start + frame);
  EXPECT_EQ(rig.sink.events.back(), "tx 81");
  EXPECT_EQ(rig.In(kLsr), 0x60);
}

// With the FIFO on, THR empty for a FIFO that never held two bytes at once comes one
// character time less the last stop bit after the byte moved on; after two bytes at once it
// comes as the FIFO empties. The first after a FIFO change is immediate.
TEST(UartTest, FifoDelaysThrEmptyUntilItHasHeldTwoBytes) {
  const uint64_t frame = Frame8N1(3);
  const uint64_t stopBit = 26041;  // 3 / 115200 s
  Rig rig(HostUartType::U16550A);
  rig.Out(kIir, 0x01);
  rig.Out(kIer, 0x02);
  EXPECT_EQ(rig.In(kIir), 0xC2);
  EXPECT_EQ(rig.In(kIir), 0xC1);
  rig.Out(kData, 0x41);
  const uint64_t start = rig.Now();
  EXPECT_EQ(rig.In(kLsr), 0x20);
  EXPECT_EQ(rig.ReadAt(start + frame - stopBit - 1, kIir), 0xC1);
  EXPECT_EQ(rig.ReadAt(start + frame - stopBit, kIir), 0xC2);
  rig.Out(kData, 0x42);
  rig.Out(kData, 0x43);
  EXPECT_EQ(rig.ReadAt(start + 2 * frame - 1, kIir), 0xC1);
  EXPECT_EQ(rig.ReadAt(start + 2 * frame, kIir), 0xC2);
  // Without the FIFO the holding register empties at once.
  rig.Out(kIir, 0x00);
  rig.ReadAt(start + 4 * frame, kLsr);
  rig.In(kIir);
  rig.Out(kData, 0x44);
  EXPECT_EQ(rig.In(kIir), 0x02);
}

TEST(UartTest, TransmitFifoTakesSixteenBytes) {
  const uint64_t frame = Frame8N1(3);
  Rig rig(HostUartType::U16550A);
  rig.Out(kIir, 0x01);
  rig.Out(kData, 0x40);
  const uint64_t start = rig.Now();
  for (int i = 1; i < 17; ++i) rig.Out(kData, static_cast<uint8_t>(0x40 + i));
  EXPECT_EQ(rig.In(kLsr), 0x00);
  // The FIFO is empty, the last byte is being sent.
  EXPECT_EQ(rig.ReadAt(start + 16 * frame, kLsr), 0x20);
  EXPECT_EQ(rig.ReadAt(start + 17 * frame, kLsr), 0x60);
  ASSERT_EQ(rig.sink.events.size(), 2u + 17u);
  EXPECT_EQ(rig.sink.events.back(), "tx 80");
}

TEST(UartTest, LoopbackFeedsTheReceiverAndHoldsTheLineIdle) {
  const uint64_t frame = Frame8N1(3);
  Rig rig(HostUartType::U16450, "1ms dcd 1\n1ms cts 1\n1ms send 77\n");
  rig.Out(kMcr, 0x10);  // loopback, all outputs off
  EXPECT_EQ(rig.In(kMsr), 0x00);
  rig.Out(kMcr, 0x1F);  // RTS, DTR, OUT1, OUT2 come back as CTS, DSR, RI, DCD
  EXPECT_EQ(rig.In(kMsr), 0xFB);
  rig.Out(kMcr, 0x1B);  // OUT1 off: trailing edge of RI
  EXPECT_EQ(rig.In(kMsr), 0xB4);
  rig.Out(kData, 0x55);
  EXPECT_EQ(rig.ReadAt(rig.Now() + frame, kLsr), 0x61);
  EXPECT_EQ(rig.In(kData), 0x55);
  EXPECT_EQ(rig.ReadAt(2000000, kMsr), 0xB0);  // the caller's lines are not seen
  EXPECT_EQ(rig.ReadAt(3000000, kLsr), 0x60);  // nor its byte heard
  EXPECT_EQ(rig.sink.events,
            (std::vector<std::string>{"dtr 1 rts 1", "line 38400 8N1", "dtr 0 rts 0"}));
  rig.Out(kMcr, 0x0B);  // back on the line: its lines (DSR drops) and its byte
  const uint64_t back = rig.Now();
  EXPECT_EQ(rig.In(kMsr), 0x92);
  EXPECT_EQ(rig.ReadAt(back + frame, kData), 0x77);
}

TEST(UartTest, ModemStatusDeltasAndTrailingRi) {
  Rig rig(HostUartType::U16550A, "1ms dsr 1\n2ms ri 1\n3ms ri 0\n4ms dsr 0\n4ms cts 1\n");
  rig.Out(kIer, 0x08);
  rig.RunTo(1000000);
  EXPECT_TRUE(rig.irq.level);
  EXPECT_EQ(rig.In(kMsr), 0x22);
  EXPECT_FALSE(rig.irq.level);
  rig.RunTo(2000000);
  EXPECT_EQ(rig.In(kMsr), 0x60);  // RI rising sets no delta
  rig.RunTo(3000000);
  EXPECT_EQ(rig.In(kMsr), 0x24);
  rig.RunTo(4000000);
  EXPECT_EQ(rig.In(kMsr), 0x13);
  EXPECT_EQ(rig.In(kMsr), 0x10);
}

}  // namespace

// The UART models against the datasheets' register values: each register read and
// written with literal offsets and bits, time moved by the UART's own events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/host/caller_script.h"
#include "pc/host/script_line.h"
#include "pc/host/uart.h"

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

std::vector<CallerScriptEvent> Script(const std::string& text) {
  std::vector<CallerScriptEvent> events;
  std::string error;
  EXPECT_TRUE(ParseCallerScript(text.data(), text.size(), &events, &error)) << error;
  return events;
}

// A UART of one type at 38400 bps with a scripted caller, a fake IRQ line and a recorder.
struct Rig {
  explicit Rig(HostUartType type, const std::string& script = "", uint32_t baud = 38400)
      : line(Script(script)), uart(type, baud, "COM1", &irq, &line, &sink) {}
  uint8_t In(uint16_t offset) { return uart.Read(offset); }
  void Out(uint16_t offset, uint8_t value) { uart.Write(offset, value); }
  // Runs the UART to machine time `nanos`.
  void RunTo(uint64_t nanos) { uart.RunUntil(nanos); }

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
  rig.Out(kData, 0x32);
  rig.Out(kIer, 0x02);
  EXPECT_EQ(rig.In(kIir), 0x01);  // THR holds 32h behind 31h
  rig.RunTo(Frame8N1(3));
  EXPECT_EQ(rig.In(kIir), 0x02);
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
    EXPECT_EQ(rig.In(kLsr), 0x20);  // in the shift register: THR empty, transmitter busy
    rig.Out(kData, 0x42);
    EXPECT_EQ(rig.In(kLsr), 0x00);
    rig.RunTo(row.frame - 1);
    EXPECT_TRUE(rig.sink.events.empty());
    rig.RunTo(row.frame);
    EXPECT_EQ(rig.In(kLsr), 0x20);
    rig.RunTo(2 * row.frame);
    EXPECT_EQ(rig.In(kLsr), 0x60);
    EXPECT_EQ(rig.sink.events, (std::vector<std::string>{"tx 65", "tx 66"}));
    EXPECT_EQ(rig.sink.times, (std::vector<uint64_t>{row.frame, 2 * row.frame}));
  }
}

TEST(UartTest, ReceivedBytesArriveAtTheRateAndWaitForRts) {
  const uint64_t frame = Frame8N1(3);
  Rig rig(HostUartType::U16450, "1ms send 10 3x20\n");
  rig.RunTo(1000000 + frame - 1);
  EXPECT_EQ(rig.In(kLsr), 0x60);
  rig.RunTo(1000000 + frame);
  EXPECT_EQ(rig.In(kLsr), 0x61);
  EXPECT_EQ(rig.In(kData), 0x10);
  rig.Out(kMcr, 0x09);  // RTS off: the byte under way still arrives, then no more
  rig.RunTo(1000000 + 2 * frame);
  EXPECT_EQ(rig.In(kData), 0x20);
  rig.RunTo(5000000);
  EXPECT_EQ(rig.In(kLsr), 0x60);
  rig.Out(kMcr, 0x0B);
  rig.RunTo(5000000 + frame);
  EXPECT_EQ(rig.In(kLsr), 0x61);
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
  rig.RunTo(last + 4 * frame - 1);
  EXPECT_EQ(rig.In(kIir), 0xC1);
  rig.RunTo(last + 4 * frame);
  EXPECT_EQ(rig.In(kIir), 0xCC);
  EXPECT_TRUE(rig.irq.level);
  EXPECT_EQ(rig.In(kData), 0x41);  // a read clears it and starts the count again
  EXPECT_EQ(rig.In(kIir), 0xC1);
  rig.RunTo(last + 8 * frame);
  EXPECT_EQ(rig.In(kIir), 0xCC);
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
  rig.Out(kData, 0x52);
  rig.Out(kData, 0x53);
  EXPECT_EQ(rig.In(kLsr), 0x00);
  rig.Out(kIir, 0x05);  // clear transmit: the byte in the shift register still goes
  EXPECT_EQ(rig.In(kLsr), 0x20);
  rig.RunTo(3 * frame + frame);
  EXPECT_EQ(rig.sink.events.back(), "tx 81");
  EXPECT_EQ(rig.In(kLsr), 0x60);
}

TEST(UartTest, TransmitFifoTakesSixteenBytes) {
  const uint64_t frame = Frame8N1(3);
  Rig rig(HostUartType::U16550A);
  rig.Out(kIir, 0x01);
  for (int i = 0; i < 17; ++i) rig.Out(kData, static_cast<uint8_t>(0x40 + i));
  EXPECT_EQ(rig.In(kLsr), 0x00);
  rig.RunTo(16 * frame);
  EXPECT_EQ(rig.In(kLsr), 0x20);  // the FIFO is empty, the last byte is being sent
  rig.RunTo(17 * frame);
  EXPECT_EQ(rig.In(kLsr), 0x60);
  ASSERT_EQ(rig.sink.events.size(), 2u + 17u);
  EXPECT_EQ(rig.sink.events.back(), "tx 80");
}

TEST(UartTest, LoopbackFeedsTheReceiverAndHoldsTheLineIdle) {
  const uint64_t frame = Frame8N1(3);
  Rig rig(HostUartType::U16450, "0s dcd 1\n0s cts 1\n0s send 77\n");
  rig.Out(kMcr, 0x10);  // loopback, all outputs off
  EXPECT_EQ(rig.In(kMsr), 0x00);
  rig.Out(kMcr, 0x1F);  // RTS, DTR, OUT1, OUT2 come back as CTS, DSR, RI, DCD
  EXPECT_EQ(rig.In(kMsr), 0xFB);
  rig.Out(kMcr, 0x1B);  // OUT1 off: trailing edge of RI
  EXPECT_EQ(rig.In(kMsr), 0xB4);
  rig.Out(kData, 0x55);
  rig.RunTo(frame);
  EXPECT_EQ(rig.In(kLsr), 0x61);
  EXPECT_EQ(rig.In(kData), 0x55);
  rig.RunTo(10 * frame);
  EXPECT_EQ(rig.In(kLsr), 0x60);  // the caller's byte was not heard
  EXPECT_EQ(rig.sink.events,
            (std::vector<std::string>{"dtr 1 rts 1", "line 38400 8N1", "dtr 0 rts 0"}));
  rig.Out(kMcr, 0x0B);  // back on the line: its lines (DSR drops) and its byte
  EXPECT_EQ(rig.In(kMsr), 0x92);
  rig.RunTo(11 * frame);
  EXPECT_EQ(rig.In(kData), 0x77);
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

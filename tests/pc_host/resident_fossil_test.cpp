// The simulated PC's resident FOSSIL through its interrupt 14h requests, with the values
// the FOSSIL interface gives (1954h, status bits, the information block), on scripted lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/host/devices/resident_fossil.h"
#include "pc/host/lines/script_line.h"
#include "tests/support/script_events.h"

namespace {

constexpr uint64_t kSecond = 1000000000;
// One 8N1 frame: ten bits.
constexpr uint64_t Frame(uint64_t baud) {
  return 10 * kSecond / baud;
}

// What the FOSSIL put on the line: each byte with its time, and the DTR/RTS changes.
class LineRecord : public HostLineSink {
 public:
  void LineTransmit(uint64_t nanos, uint8_t byte) override {
    bytes.push_back(byte);
    times.push_back(nanos);
  }
  void LineControl(uint64_t nanos, bool dtr, bool rts) override {
    control.push_back(std::to_string(nanos) + (dtr ? " dtr 1" : " dtr 0") +
                      (rts ? " rts 1" : " rts 0"));
  }
  void LineSettings(uint64_t, const HostLineSettings& settings) override { baud = settings.baud; }
  std::vector<uint8_t> bytes;
  std::vector<uint64_t> times;
  std::vector<std::string> control;
  uint32_t baud = 0;
};

// One FOSSIL serving COM2 (DX = 1) over a scripted line.
class FossilTest : public ::testing::Test {
 protected:
  void Start(const std::string& script, uint32_t baud = 2400) {
    line_ = std::make_unique<HostScriptLine>(ScriptEvents(script));
    fossil_.Serve(1, baud, line_.get(), &record_, 0);
  }
  PcRegisters Call(uint16_t ax, uint64_t nanos = 0, uint16_t cx = 0, void* buffer = nullptr) {
    PcRegisters r{};
    r.ax = ax;
    r.cx = cx;
    r.dx = 1;
    r.esDi = buffer;
    fossil_.Call(&r, nanos);
    return r;
  }
  uint16_t Status(uint64_t nanos) { return Call(0x0300, nanos).ax; }

  HostFossil fossil_;
  std::unique_ptr<HostScriptLine> line_;
  LineRecord record_;
};

TEST_F(FossilTest, InitialiseAnswersTheSignatureAndOnlyServedPortsAreServed) {
  Start("");
  PcRegisters r = Call(0x0400);
  EXPECT_EQ(r.ax, 0x1954);
  EXPECT_EQ(r.bx, 0x051B);  // FSC-0015 revision 5, highest function 1Bh
  EXPECT_TRUE(fossil_.Serves(1));
  EXPECT_FALSE(fossil_.Serves(0));
  EXPECT_FALSE(fossil_.Serves(8));
  EXPECT_EQ(record_.baud, 2400u);
}

TEST_F(FossilTest, StatusCarriesTheModemLinesWithBitThreeAlwaysSet) {
  Start("1s dcd 1\n2s cts 1\n3s dsr 1\n4s ri 1\n5s dcd 0\n");
  const struct {
    uint64_t at;
    uint16_t ax;
  } rows[] = {
      {0, 0x6008},            // room and empty in AH; no line up
      {kSecond, 0x6088},      // DCD in AL bit 7
      {2 * kSecond, 0x6098},  // CTS bit 4
      {3 * kSecond, 0x60B8},  // DSR bit 5
      {4 * kSecond, 0x60F8},  // RI bit 6
      {5 * kSecond, 0x6078},
  };
  for (const auto& row : rows) EXPECT_EQ(Status(row.at), row.ax) << row.at;
}

TEST_F(FossilTest, BytesLeaveOneFrameApartAtTheLineRate) {
  Start("");
  for (uint8_t b : {0x41, 0x42, 0x43}) EXPECT_EQ(Call(static_cast<uint16_t>(0x0B00 | b)).ax, 1);
  EXPECT_EQ(Status(0) >> 8, 0x20) << "room, but the output is not empty";
  fossil_.RunUntil(10 * kSecond);
  EXPECT_EQ(record_.bytes, (std::vector<uint8_t>{0x41, 0x42, 0x43}));
  EXPECT_EQ(record_.times, (std::vector<uint64_t>{Frame(2400), 2 * Frame(2400), 3 * Frame(2400)}));
  EXPECT_EQ(Status(10 * kSecond) >> 8, 0x60);
}

TEST_F(FossilTest, TransmitWithWaitReturnsTheStatus) {
  Start("0s dcd 1\n");
  EXPECT_EQ(Call(0x0141).ax, 0x2088);  // room (not empty: 41h is leaving); DCD
  fossil_.RunUntil(kSecond);
  EXPECT_EQ(record_.bytes, std::vector<uint8_t>{0x41});
}

TEST_F(FossilTest, AFullOutputBufferRefusesTheNextByteUntilOneLeaves) {
  Start("");
  for (int i = 0; i < kHostFossilOutSize; ++i) ASSERT_EQ(Call(0x0B55).ax, 1) << i;
  // The first byte went straight into the transmitter, so one more fits.
  EXPECT_EQ(Call(0x0B55).ax, 1);
  EXPECT_EQ(Call(0x0B55).ax, 0);
  EXPECT_TRUE(fossil_.OutputFull(1));
  EXPECT_EQ(Status(0) & 0x2000, 0);
  EXPECT_EQ(Call(0x0B55, Frame(2400)).ax, 1);
}

TEST_F(FossilTest, CtsRtsFlowControlHoldsSendingWhileCtsIsLow) {
  Start("1s cts 1\n");
  Call(0x0F02);
  Call(0x0B41);
  fossil_.RunUntil(kSecond - 1);
  EXPECT_TRUE(record_.bytes.empty());
  EXPECT_TRUE(fossil_.Holding());
  fossil_.RunUntil(2 * kSecond);
  ASSERT_EQ(record_.times.size(), 1u);
  EXPECT_EQ(record_.times[0], kSecond + Frame(2400));
}

TEST_F(FossilTest, WithoutFlowControlCtsIsNotWatched) {
  Start("");
  Call(0x0B41);
  fossil_.RunUntil(kSecond);
  EXPECT_EQ(record_.bytes, std::vector<uint8_t>{0x41});
}

TEST_F(FossilTest, FlowControlDropsRtsWhenTheInputFillsAndThePurgeRaisesIt) {
  Start("0s send 2000x41\n", 115200);
  Call(0x0F02);
  fossil_.RunUntil(kSecond);
  ASSERT_EQ(record_.control.size(), 2u);
  EXPECT_EQ(record_.control[0], "0 dtr 1 rts 1");
  EXPECT_EQ(record_.control[1],
            std::to_string(kHostFossilHoldMark * Frame(115200)) + " dtr 1 rts 0");
  EXPECT_EQ(Status(kSecond) & 0x0300, 0x0100) << "input waiting, no overrun";
  Call(0x0A00, kSecond);
  EXPECT_EQ(record_.control.back(), std::to_string(kSecond) + " dtr 1 rts 1");
  EXPECT_EQ(Status(kSecond) & 0x0100, 0);
  fossil_.RunUntil(2 * kSecond);
  EXPECT_EQ(Status(2 * kSecond) & 0x0300, 0x0100) << "the held bytes arrived";
}

TEST_F(FossilTest, InputBeyondTheBufferIsAnOverrunReportedOnce) {
  Start("0s send 2100x41\n", 115200);
  fossil_.RunUntil(kSecond);
  EXPECT_EQ(Status(kSecond) & 0x0300, 0x0300);
  EXPECT_EQ(Status(kSecond) & 0x0300, 0x0100);
}

TEST_F(FossilTest, DtrFollowsFunctionSixAndPurgeOutputDropsWaitingBytes) {
  Start("");
  Call(0x0600, 5);
  Call(0x0601, 7);
  EXPECT_EQ(record_.control,
            (std::vector<std::string>{"0 dtr 1 rts 1", "5 dtr 0 rts 1", "7 dtr 1 rts 1"}));
  for (int i = 0; i < 3; ++i) Call(0x0B41);
  Call(0x0900);
  fossil_.RunUntil(kSecond);
  EXPECT_EQ(record_.bytes.size(), 1u) << "only the byte already leaving";
}

TEST(FossilInfo, TheBlockCarriesSizesScreenAndTheLinesBaudCode) {
  const struct {
    uint32_t baud;
    uint8_t rate;
  } rows[] = {{300, 0x43},   {1200, 0x83},  {2400, 0xA3},   {9600, 0xE3}, {19200, 0x03},
              {38400, 0x23}, {57600, 0x23}, {115200, 0x23}, {110, 0x43},  {14400, 0xE3}};
  for (const auto& row : rows) {
    HostFossil fossil;
    fossil.Serve(0, row.baud, nullptr, nullptr, 0);
    uint8_t block[21];
    std::fill(std::begin(block), std::end(block), 0xFF);
    PcRegisters r{0x1B00, 0, 21, 0, block};
    fossil.Call(&r, 0);
    EXPECT_EQ(r.ax, 19) << row.baud;
    const std::vector<uint8_t> expected = {0x13, 0x00, 0x05, 0x01, 0x00,     0x00, 0x00,
                                           0x00, 0x00, 0x08, 0x00, 0x08,     0x00, 0x08,
                                           0x00, 0x08, 80,   25,   row.rate, 0xFF, 0xFF};
    EXPECT_EQ(std::vector<uint8_t>(block, block + 21), expected) << row.baud;
  }
}

TEST(FossilInfo, AShortBufferGetsOnlyWhatFits) {
  HostFossil fossil;
  fossil.Serve(0, 2400, nullptr, nullptr, 0);
  uint8_t block[8];
  std::fill(std::begin(block), std::end(block), 0xFF);
  PcRegisters r{0x1B00, 0, 3, 0, block};
  fossil.Call(&r, 0);
  EXPECT_EQ(r.ax, 3);
  EXPECT_EQ(std::vector<uint8_t>(block, block + 8),
            (std::vector<uint8_t>{0x13, 0x00, 0x05, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

}  // namespace

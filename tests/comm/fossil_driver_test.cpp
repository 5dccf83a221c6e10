// The FOSSIL driver against the simulated PC's resident FOSSIL: the interrupt 14h requests
// each operation makes (recorded in front of the FOSSIL) and what it reads back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "comm/fossil_driver.h"
#include "comm/open_port_table.h"
#include "comm/port.h"
#include "comm/port_layer.h"
#include "pc/host/devices/resident_fossil.h"
#include "pc/host/lines/script_line.h"
#include "pc/host/machine/interrupts.h"
#include "pc/host/machine/machine.h"
#include "runtime/heap.h"
#include "tests/support/script_events.h"

namespace {

// One request as the driver made it: AX, BX, CX and DX going in.
struct Request {
  uint16_t ax, bx, cx, dx;
  bool operator==(const Request& o) const {
    return ax == o.ax && bx == o.bx && cx == o.cx && dx == o.dx;
  }
};
std::ostream& operator<<(std::ostream& out, const Request& r) {
  char text[48];
  std::snprintf(text, sizeof text, "{AX %04X BX %04X CX %04X DX %04X}", r.ax, r.bx, r.cx, r.dx);
  return out << text;
}

std::vector<Request> requests;

void RecordThenServe(PcRegisters* r) {
  requests.push_back({r->ax, r->bx, r->cx, r->dx});
  HostFossilService(r);
}

// DTR/RTS changes and bytes as the caller's side saw them.
class LineRecord : public HostLineSink {
 public:
  void LineTransmit(uint64_t, uint8_t byte) override { bytes.push_back(byte); }
  void LineControl(uint64_t, bool dtr, bool rts) override {
    control.push_back(std::string(dtr ? "dtr 1" : "dtr 0") + (rts ? " rts 1" : " rts 0"));
  }
  void LineSettings(uint64_t, const HostLineSettings&) override {}
  std::vector<uint8_t> bytes;
  std::vector<std::string> control;
};

constexpr uint8_t kCom2 = 1;

class FossilDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PcHostMachineReset();
    StartPortLayer();
    requests.clear();
  }
  void TearDown() override {
    PortLayerExit();
    HostFossilInstall(nullptr);
  }
  // The FOSSIL serving COM2 at `baud` over a scripted line, with the recorder in front.
  void Load(const std::string& script = "0s dcd 1\n0s cts 1\n0s dsr 1\n", uint32_t baud = 2400) {
    line_ = std::make_unique<HostScriptLine>(ScriptEvents(script));
    fossil_.Serve(kCom2, baud, line_.get(), &record_, 0);
    HostFossilInstall(&fossil_);
    PcSetVector(0x14, HostMakeServiceVector(RecordThenServe));
    InstallFossilDriver();
  }
  PortHandle Open(ComIndex index = kCom2) {
    PortHandle handle = nullptr;
    PortOpen(handle, index, 5000, 5000);
    return handle;
  }
  void Settle() { HostAdvance(1000000000); }

  HostFossil fossil_;
  std::unique_ptr<HostScriptLine> line_;
  LineRecord record_;
};

TEST_F(FossilDriverTest, OpenInitialisesThePortAndReadsTheLineFromTheInformationBlock) {
  Load();
  PortHandle handle = Open();
  ASSERT_EQ(PortStatus, 0);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(requests, (std::vector<Request>{{0x0400, 0x0000, requests[0].cx, 1},
                                            {0x1B00, requests[1].bx, 21, 1}}));
  EXPECT_EQ(handle->Options, 0xA077);
  EXPECT_EQ(handle->BaudRate, 2400);
  EXPECT_EQ(handle->Parity, 0);
  EXPECT_EQ(handle->DataBits, 8);
  EXPECT_EQ(handle->StopBits, 1);
  EXPECT_EQ(handle->InSize, 65535);
  EXPECT_EQ(handle->OutSize, 65535);
  EXPECT_EQ(handle->OutCount, 0);
  EXPECT_FALSE(handle->Buffered);
  EXPECT_EQ(handle->TableSlot, 9);
  EXPECT_EQ(OpenPortEntry(9), handle);
}

TEST_F(FossilDriverTest, TheLineRateIsTheInformationBlocksBaudCode) {
  const struct {
    uint32_t line;
    int32_t read;
  } rows[] = {{300, 300},     {1200, 1200},   {2400, 2400},   {9600, 9600},
              {19200, 19200}, {38400, 38400}, {57600, 38400}, {115200, 38400}};
  for (const auto& row : rows) {
    fossil_ = HostFossil{};
    Load("", row.line);
    PortHandle handle = Open();
    ASSERT_NE(handle, nullptr) << row.line;
    EXPECT_EQ(handle->BaudRate, row.read) << row.line;
    int32_t baud = 0;
    uint8_t parity = 9, data = 0, stop = 0;
    PortDriver.GetLine(handle, baud, parity, data, stop, false);
    EXPECT_EQ(baud, row.read);
    EXPECT_EQ(data, 8);
    PortClose(handle);
  }
}

TEST_F(FossilDriverTest, OpenWithoutAFossilForThePortFailsWith2950AndLeavesTheHandle) {
  PortHandle untouched = reinterpret_cast<PortHandle>(&requests);
  // No FOSSIL at all: the BIOS answers 04h without 1954h.
  InstallFossilDriver();
  PortHandle handle = untouched;
  PortOpen(handle, kCom2, 5000, 5000);
  EXPECT_EQ(PortStatus, 2950);
  EXPECT_EQ(handle, untouched);
  // A FOSSIL that serves COM2 only.
  Load();
  handle = untouched;
  PortOpen(handle, 0, 5000, 5000);
  EXPECT_EQ(PortStatus, 2950);
  EXPECT_EQ(handle, untouched);
  EXPECT_EQ(OpenPortEntry(9), nullptr);
}

TEST_F(FossilDriverTest, OpenWithoutMemoryOrTableEntryFailsAndKeepsNothing) {
  Load();
  // Every entry from 9 taken: 2900.
  PortHandle busy = reinterpret_cast<PortHandle>(&requests);
  for (uint8_t entry = 9; entry <= 36; ++entry) OpenPortEntry(entry) = busy;
  const uint16_t freeBefore = HeapLargestFree();
  EXPECT_EQ(Open(), nullptr);
  EXPECT_EQ(PortStatus, 2900);
  EXPECT_EQ(HeapLargestFree(), freeBefore);
  for (uint8_t entry = 9; entry <= 36; ++entry) OpenPortEntry(entry) = nullptr;
  // No room on the heap for the record: 8.
  void* all = HeapAllocate(HeapLargestFree());
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(Open(), nullptr);
  EXPECT_EQ(PortStatus, 8);
  HeapRelease(all);
}

TEST_F(FossilDriverTest, WritesUseTheWaitingTransmitUnlessOption2000hIsOff) {
  Load();
  PortHandle handle = Open();
  requests.clear();
  PortWriteByte(handle, 'A');
  EXPECT_EQ(requests, (std::vector<Request>{{0x0141, requests[0].bx, requests[0].cx, 1}}));
  EXPECT_EQ(PortStatus, 0);
  EXPECT_EQ(handle->ModemStatus, 0xB8);  // DCD, DSR, CTS and the always-set bit 3
  EXPECT_EQ(handle->LineStatus, 0x20);   // room; not empty while A leaves
  PortOptionsOff(handle, 0x2000);
  requests.clear();
  PortWriteByte(handle, 'B');
  EXPECT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].ax, 0x0B42);
  EXPECT_EQ(PortStatus, 0);
  Settle();
  EXPECT_EQ(record_.bytes, (std::vector<uint8_t>{'A', 'B'}));
}

TEST_F(FossilDriverTest, ARefusedNoWaitWriteRaises12921AndKeepsTheStatusCopies) {
  Load("");
  PortHandle handle = Open();
  PortOptionsOff(handle, 0x2000);
  handle->ModemStatus = 0x5A;
  handle->LineStatus = 0xA5;
  while (!fossil_.OutputFull(kCom2)) PortWriteByte(handle, 'x');
  EXPECT_EQ(PortStatus, 0);
  PortWriteByte(handle, 'y');
  EXPECT_EQ(PortStatus, 12921);
  EXPECT_EQ(handle->ModemStatus, 0x5A);
  EXPECT_EQ(handle->LineStatus, 0xA5);
  EXPECT_FALSE(PortCanWrite(handle));
}

TEST_F(FossilDriverTest, StatusQueriesReadFunction3) {
  Load("1s dcd 1\n");
  PortHandle handle = Open();
  requests.clear();
  EXPECT_TRUE(PortCanWrite(handle));
  EXPECT_TRUE(PortTransmitterEmpty(handle));
  EXPECT_FALSE(PortCarrierPresent(handle));
  for (const Request& r : requests) EXPECT_EQ(r.ax >> 8, 0x03) << r;
  HostAdvance(1000000000);
  EXPECT_TRUE(PortCarrierPresent(handle));
  EXPECT_EQ(handle->ModemStatus, 0x88);
  PortWriteByte(handle, 'A');
  EXPECT_FALSE(PortTransmitterEmpty(handle)) << "bit 6: the FOSSIL's output is not empty";
}

TEST_F(FossilDriverTest, HardwareFlowNeedsBothRtsAndCts) {
  const struct {
    bool enable;
    uint16_t options;
    uint16_t status;
    bool request;
    uint8_t al;
    uint8_t lines;
  } rows[] = {
      // In turn: a refused request leaves the flow control on or off as the row before did.
      {true, 0x0A, 0, true, 0x02, 1},  {true, 0x08, 8904, false, 0, 1},
      {true, 0x02, 8904, false, 0, 1}, {false, 0x00, 0, true, 0x00, 0},
      {true, 0x00, 8904, false, 0, 0}, {true, 0x08, 8904, false, 0, 0},
      {true, 0x0B, 0, true, 0x02, 1},
  };
  Load();
  PortHandle handle = Open();
  for (const auto& row : rows) {
    requests.clear();
    PortDriver.SetHardwareFlow(handle, row.enable, 4000, 500, row.options);
    EXPECT_EQ(PortStatus, row.status) << row.options;
    ASSERT_EQ(requests.size(), row.request ? 1u : 0u) << row.options;
    if (row.request) {
      EXPECT_EQ(requests[0].ax, 0x0F00 | row.al) << row.options;
    }
    EXPECT_EQ(handle->HwRxLines, row.lines) << row.options;
  }
}

TEST_F(FossilDriverTest, DtrGoesToTheFossilAndRtsIsOnlyRecorded) {
  Load();
  PortHandle handle = Open();
  requests.clear();
  PortDriver.SetDtrRts(handle, false, true);
  PortDriver.SetDtrRts(handle, true, false);
  EXPECT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].ax, 0x0600);
  EXPECT_EQ(requests[1].ax, 0x0601);
  EXPECT_EQ(handle->ModemControl, 0x01);
  EXPECT_EQ(record_.control,
            (std::vector<std::string>{"dtr 1 rts 1", "dtr 1 rts 1", "dtr 0 rts 1", "dtr 1 rts 1"}));
}

TEST_F(FossilDriverTest, TheDoorsExitPurgesInputAndClosesWithoutHangingUp) {
  Load();
  PortHandle handle = Open();
  for (char c : std::string("bye")) PortWriteByte(handle, static_cast<uint8_t>(c));
  requests.clear();
  PortDrainOutput(handle, 10);
  EXPECT_EQ(PortStatus, 0);
  EXPECT_TRUE(requests.empty()) << "nothing to drain: the FOSSIL holds the bytes";
  PortFlushInput(handle);
  PortClose(handle);
  EXPECT_EQ(handle, nullptr);
  EXPECT_EQ(PortStatus, 0);
  EXPECT_EQ(requests, (std::vector<Request>{{0x0A00, requests[0].bx, requests[0].cx, 1}}));
  EXPECT_EQ(OpenPortEntry(9), nullptr);
  HostFossilDrain(&fossil_);
  EXPECT_EQ(record_.bytes, (std::vector<uint8_t>{'b', 'y', 'e'}));
  EXPECT_EQ(record_.control.back(), "dtr 1 rts 1");
  PortHandle empty = nullptr;
  PortStatus = 5;
  PortClose(empty);
  EXPECT_EQ(PortStatus, 0);
}

TEST_F(FossilDriverTest, TheLayersExitStepClosesFossilPortsLeftOpen) {
  Load();
  Open();
  Open();
  EXPECT_NE(OpenPortEntry(10), nullptr);
  PortLayerExit();
  EXPECT_EQ(OpenPortEntry(9), nullptr);
  EXPECT_EQ(OpenPortEntry(10), nullptr);
  StartPortLayer();
}

// The slot is the FOSSIL driver's own, however the table was filled before: the UART
// driver's transmitter start would send from a ring the port does not have, to port 0.
TEST_F(FossilDriverTest, TheTransmitterStartOfAFossilPortTouchesNothing) {
  InstallUartDriver();
  const auto uartKick = PortDriver.KickTransmitter;
  Load();
  EXPECT_NE(PortDriver.KickTransmitter, uartKick);
  PortHandle handle = Open();
  ASSERT_NE(handle, nullptr);
  requests.clear();
  PortDriver.KickTransmitter(handle);
  Settle();
  EXPECT_EQ(handle->OutCount, 0);
  EXPECT_TRUE(requests.empty());
  EXPECT_TRUE(record_.bytes.empty());
}

}  // namespace

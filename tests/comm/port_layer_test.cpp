// The port layer without hardware: the null driver's answers, the raise step, the option
// bits, the open-port table, the COM address table and the layer's start-up.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "comm/open_port_table.h"
#include "comm/port.h"
#include "comm/port_layer.h"
#include "runtime/halt.h"
#include "runtime/heap.h"

namespace {

class PortLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallUartDriver();
    ComAddressTableReset();
    OpenPortTableClear();
    PortStatus = 0;
  }
  void TearDown() override {
    InstallUartDriver();
    ComAddressTableReset();
  }
};

TEST_F(PortLayerTest, TheNullDriverFailsEverySlotButTheRaiseStep) {
  InstallNullDriver();
  PortHandle handle = reinterpret_cast<PortHandle>(&handle);  // never touched by the driver
  int32_t baud = 1;
  uint8_t parity = 1, data = 1, stop = 1;
  bool dtr = true, rts = true;
  uint16_t in = 1, out = 1;
  UartSaveArea area;
  const PortDriverTable& d = PortDriver;
  // Each call must leave NoDriver, and a value-returning one false or 0.
  std::vector<std::function<uint32_t()>> calls = {
      [&] {
        d.SetLine(handle, 2400, 0, 8, 1);
        return 0u;
      },
      [&] {
        d.GetLine(handle, baud, parity, data, stop, true);
        return 0u;
      },
      [&] {
        d.SetDtrRts(handle, true, true);
        return 0u;
      },
      [&] {
        d.GetDtrRts(handle, dtr, rts);
        return uint32_t(dtr) + rts;
      },
      [&] { return uint32_t(d.ReadByte(handle)); },
      [&] { return uint32_t(d.PeekByte(handle)); },
      [&] {
        d.WriteByte(handle, 'x');
        return 0u;
      },
      [&] {
        d.KickTransmitter(handle);
        return 0u;
      },
      [&] { return uint32_t(d.HasInput(handle)); },
      [&] { return uint32_t(d.CanWrite(handle)); },
      [&] {
        d.SendBreak(handle);
        return 0u;
      },
      [&] {
        d.EnableInterrupts(handle, true);
        return 0u;
      },
      [&] {
        d.DisableInterrupts(handle, true);
        return 0u;
      },
      [&] {
        d.SaveUart(handle, area);
        return 0u;
      },
      [&] {
        d.RestoreUart(handle, area);
        return 0u;
      },
      [&] { return uint32_t(d.ReadLineStatus(handle)); },
      [&] { return uint32_t(d.ReadModemStatus(handle)); },
      [&] {
        d.SetHardwareFlow(handle, true, 4000, 500, 0x0A);
        return 0u;
      },
      [&] { return uint32_t(d.HardwareFlowState(handle)); },
      [&] {
        d.SetSoftwareFlow(handle, true);
        return 0u;
      },
      [&] { return uint32_t(d.SoftwareFlowState(handle)); },
      [&] {
        d.SoftwareFlowControl(handle, true);
        return 0u;
      },
      [&] {
        d.BufferCounts(handle, in, out);
        return uint32_t(in) + out;
      },
      [&] {
        d.FlushBuffers(handle, true, true);
        return 0u;
      },
      [&] {
        d.SetComAddress(0, 0x2E8, 5, 0);
        return 0u;
      },
  };
  for (size_t i = 0; i < calls.size(); ++i) {
    PortStatus = 0;
    EXPECT_EQ(calls[i](), 0u) << "call " << i;
    EXPECT_EQ(PortStatus, 8905) << "call " << i;
  }
  EXPECT_EQ(ComAddressTable.Rows[0].Base, 0x3F8) << "the null driver changes no address";
  PortHandle opened = handle;
  PortStatus = 0;
  PortOpen(opened, 0, 5000, 5000);
  EXPECT_EQ(opened, nullptr);
  EXPECT_EQ(PortStatus, 8905);
  d.OpenWithLine(opened, 0, 2400, 0, 8, 1, 5000, 5000);
  EXPECT_EQ(PortStatus, 8905);
  PortStatus = 0;
  PortClose(opened);
  EXPECT_EQ(PortStatus, 8905);
  PortRaiseError(nullptr, 12921);
  EXPECT_EQ(PortStatus, 12921) << "the raise step stays";
  for (PortHandle entry : OpenPortTable) EXPECT_EQ(entry, nullptr);
}

struct HookLog {
  int calls = 0;
  uint16_t code = 0;
};

void LoggingHook(void* data, uint16_t& code) {
  HookLog* log = static_cast<HookLog*>(data);
  ++log->calls;
  log->code = code;
  code = 1;  // must not reach PortStatus
}

TEST_F(PortLayerTest, TheRaiseStepCallsOnlyAReplacedHookAndReducesWhenAsked) {
  PortRecord port{};
  port.ErrorHook = PortDefaultErrorHook;
  PortRaiseError(&port, 12923);
  EXPECT_EQ(PortStatus, 12923);
  HookLog log;
  port.ErrorHook = LoggingHook;
  port.ErrorData = &log;
  port.ReduceCodes = true;
  PortRaiseError(&port, 12926);
  EXPECT_EQ(log.calls, 1);
  EXPECT_EQ(log.code, 12926);
  EXPECT_EQ(PortStatus, 2926);
}

TEST_F(PortLayerTest, OptionsOnAndOffNeverTouchTheSecondControllerBit) {
  PortRecord port{};
  port.Options = 0x0077;
  PortOptionsOn(&port, 0xFFFF);
  EXPECT_EQ(port.Options, 0xEFFF);
  PortOptionsOff(&port, 0xFFFF);
  EXPECT_EQ(port.Options, 0x0000);
  port.Options = 0x1077;
  PortOptionsOff(&port, 0xFFFF);
  EXPECT_EQ(port.Options, 0x1000);
  EXPECT_TRUE(PortOptionsTest(&port, 0x1000));
  EXPECT_FALSE(PortOptionsTest(&port, 0x1020));
  PortOptionsOn(&port, 0x0020);
  EXPECT_TRUE(PortOptionsTest(&port, 0x1020));
}

TEST_F(PortLayerTest, TheOpenPortTableHandsOutTheLowestFreeEntryOfEachRange) {
  PortRecord a{}, b{};
  EXPECT_EQ(OpenPortFreeEntry(kFirstUartEntry), 1);
  EXPECT_EQ(OpenPortFreeEntry(kFirstFossilEntry), 9);
  OpenPortEntry(1) = &a;
  OpenPortEntry(9) = &b;
  EXPECT_EQ(OpenPortFreeEntry(kFirstUartEntry), 2);
  EXPECT_EQ(OpenPortFreeEntry(kFirstFossilEntry), 10);
  for (uint8_t e = 1; e <= 36; ++e) OpenPortEntry(e) = &a;
  EXPECT_EQ(OpenPortFreeEntry(kFirstUartEntry), 0);
  OpenPortTableClear();
  EXPECT_EQ(OpenPortFreeEntry(kFirstUartEntry), 1);
}

TEST_F(PortLayerTest, SetComAddressFillsWhatItIsNotGiven) {
  struct Case {
    ComIndex index;
    uint16_t base;
    uint8_t irq, vector;
    ComAddressRow row;
    uint8_t com34Mode;
  } cases[] = {
      {2, 0x2E8, 5, 0, {0x2E8, 5, 0x0D}, 3},  // COM3: the table is kept from now on
      {0, 0, 10, 0, {0x3F8, 10, 0x72}, 2},    {1, 0, 0, 0x75, {0x2F8, 13, 0x75}, 2},
      {1, 0, 0, 0x0D, {0x2F8, 5, 0x0D}, 2},   {0, 0x3E8, 7, 0x0F, {0x3E8, 7, 0x0F}, 2},
      {3, 0, 0, 0, {0x2E8, 3, 0x0B}, 3},       // COM4 unchanged, but kept
      {kComPorts, 0x100, 4, 0, {0, 0, 0}, 2},  // no such row: nothing changes
  };
  for (const Case& c : cases) {
    ComAddressTableReset();
    const ComAddressTableRecord before = ComAddressTable;
    PortStatus = 1;
    PortSetComAddress(c.index, c.base, c.irq, c.vector);
    EXPECT_EQ(PortStatus, 0);
    EXPECT_EQ(Com34Mode, c.com34Mode) << int(c.index);
    for (ComIndex i = 0; i < kComPorts; ++i) {
      const ComAddressRow want = i == c.index ? c.row : before.Rows[i];
      EXPECT_EQ(ComAddressTable.Rows[i].Base, want.Base) << int(c.index) << " row " << int(i);
      EXPECT_EQ(ComAddressTable.Rows[i].Irq, want.Irq) << int(c.index) << " row " << int(i);
      EXPECT_EQ(ComAddressTable.Rows[i].Vector, want.Vector) << int(c.index) << " row " << int(i);
    }
  }
}

TEST_F(PortLayerTest, TheOpenChecksBufferSizesBeforeItAllocates) {
  const uint16_t free = HeapLargestFree();
  const uint16_t sizes[][2] = {{9, 5000}, {5000, 9}, {65522, 10}, {10, 65522}, {0, 0}};
  for (const auto& s : sizes) {
    PortHandle handle = reinterpret_cast<PortHandle>(&handle);
    PortOpen(handle, 0, s[0], s[1]);
    EXPECT_EQ(PortStatus, 8901) << s[0] << " " << s[1];
    EXPECT_EQ(handle, nullptr);
  }
  EXPECT_EQ(HeapLargestFree(), free);
}

TEST_F(PortLayerTest, StartUpLeavesTheUartDriverAndHooksTheExitStep) {
  const ExitProcedure before = CurrentExitProc();
  InstallNullDriver();
  StartPortLayer();
  EXPECT_EQ(CurrentExitProc(), &PortLayerExit);
  EXPECT_NE(PortDriver.Open, nullptr);
  PortSetComAddress(0, 0x2E8, 0, 0);
  EXPECT_EQ(PortStatus, 0) << "the UART driver answers, not the null driver";
  EXPECT_EQ(ComAddressTable.Rows[0].Base, 0x2E8);
  PortLayerExit();
  EXPECT_EQ(CurrentExitProc(), before) << "the exit step puts its predecessor back";
  SetHeapFailureHandler(nullptr);
}

}  // namespace

namespace {

// An empty handle is no port, whichever driver is installed: the operations built on the
// table answer as for a port with nothing connected and hand it to no driver (both read the
// record behind a handle).
TEST_F(PortLayerTest, TheConvenienceOperationsTakeAnEmptyHandleForNoPort) {
  for (void (*install)() : {InstallUartDriver, InstallFossilDriver}) {
    install();
    PortStatus = 0;
    PortSetDtr(nullptr, true);
    PortSetRts(nullptr, true);
    PortHardwareFlowOn(nullptr, 4000, 500, 0x0A);
    PortFlushInput(nullptr);
    EXPECT_EQ(PortModemStatus(nullptr, 0xFF), 0);
    EXPECT_FALSE(PortCarrierPresent(nullptr));
    EXPECT_TRUE(PortTransmitterEmpty(nullptr));
    PortDrainOutput(nullptr, 10);
    PortDrainWhileSending(nullptr, 10, 92);
    PortOptionsOn(nullptr, 0xFFFF);
    PortOptionsOff(nullptr, 0xFFFF);
    EXPECT_FALSE(PortOptionsTest(nullptr, 0x0010));
    EXPECT_EQ(PortStatus, 0);
  }
}

}  // namespace

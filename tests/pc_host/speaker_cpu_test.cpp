// The speaker's log, and the CPU and BIOS stand-ins: ports, interrupt flag, vectors, BIOS.
#include <gtest/gtest.h>

#include <vector>

#include "pc/cpu.h"
#include "pc/delay.h"
#include "pc/host/machine/clock.h"
#include "pc/host/program_machine.h"
#include "pc/speaker.h"
#include "tests/support/test_machine.h"

namespace {

TEST(SpeakerTest, LogsTonesAndWaitsWithoutSleeping) {
  TestMachine pc;
  PcHostSpeakerLogClear();
  const uint64_t start = pc->clock.Nanos();
  PcSpeakerOn(400);
  PcDelay(150);
  PcSpeakerOn(300);
  PcDelay(100);
  PcSpeakerOff();
  EXPECT_EQ(PcHostSpeakerLog(), "on 400;wait 150;on 300;wait 100;off;");
  EXPECT_EQ(pc->clock.Nanos() - start, 250u * 1000 * 1000);
  PcHostSpeakerLogClear();
  EXPECT_EQ(PcHostSpeakerLog(), "");
}

class CpuTest : public ::testing::Test {
 protected:
  // A new request on `irq`, its line left high until the acknowledge and after.
  void Edge(uint8_t irq) {
    pc->interrupts.Irq(irq)->SetLevel(false);
    pc->interrupts.Irq(irq)->SetLevel(true);
  }

  TestMachine pc;
};

// COM3 and COM4 are of type none by default: nothing answers at 3E8h or 2E8h.
TEST_F(CpuTest, UnmappedPortsReadFFh) {
  EXPECT_EQ(PcPortIn(0x3E8), 0xFF);
  EXPECT_EQ(PcPortIn(0x22), 0xFF);
  PcPortOut(0x3E8, 0x55);
  EXPECT_EQ(PcPortIn(0x3E8), 0xFF);
}

struct RecordingDevice : HostPortDevice {
  std::vector<std::pair<uint16_t, int>> accesses;  // offset, value written or -1 for a read
  uint8_t Read(uint16_t offset) override {
    accesses.push_back({offset, -1});
    return static_cast<uint8_t>(0x60 + offset);
  }
  void Write(uint16_t offset, uint8_t value) override { accesses.push_back({offset, value}); }
};

TEST_F(CpuTest, MappedPortsReachTheDeviceAtTheirOffsetAndCostABusCycle) {
  RecordingDevice device;
  pc->bus.Map(0x2E8, 8, &device);
  const uint64_t start = pc->clock.Nanos();
  EXPECT_EQ(PcPortIn(0x2ED), 0x65);
  PcPortOut(0x2E8, 0x41);
  EXPECT_EQ(PcPortIn(0x2F0), 0xFF);
  EXPECT_EQ(pc->clock.Nanos() - start, 3000u);
  EXPECT_EQ(device.accesses, (std::vector<std::pair<uint16_t, int>>{{5, -1}, {0, 0x41}}));
  pc->bus.Unmap(&device);
  EXPECT_EQ(PcPortIn(0x2ED), 0xFF);
}

TEST_F(CpuTest, InterruptFlagIsKept) {
  EXPECT_TRUE(PcInterruptsOff());
  EXPECT_FALSE(PcInterruptsOff());
  PcInterruptsRestore(false);
  EXPECT_FALSE(PcInterruptsOff());
  PcInterruptsRestore(true);
  EXPECT_TRUE(PcInterruptsOff());
  PcInterruptsRestore(true);
}

int calls = 0;
bool flagInHandler = true;
void Handler() {
  ++calls;
  flagInHandler = PcInterruptsOff();
}
void OtherHandler() {}

TEST_F(CpuTest, VectorsCanBeSavedReplacedAndPutBack) {
  const PcVector bios = PcGetVector(0x0C);
  EXPECT_NE(bios, PcGetVector(0x0B));
  const PcVector made = PcMakeVector(Handler);
  EXPECT_EQ(PcMakeVector(Handler), made);
  EXPECT_NE(PcMakeVector(OtherHandler), made);
  EXPECT_NE(made, bios);
  PcSetVector(0x0C, made);
  EXPECT_EQ(PcGetVector(0x0C), made);
  PcSetVector(0x0C, bios);
  EXPECT_EQ(PcGetVector(0x0C), bios);
}

void EndingHandler() {
  ++calls;
  flagInHandler = PcInterruptsOff();
  PcPortOut(0x20, 0x20);
}

TEST_F(CpuTest, PendingInterruptsRunTheirHandlerWithTheFlagOffWhenTheFlagIsOn) {
  PcSetVector(0x0B, PcMakeVector(EndingHandler));
  PcSetVector(0x0C, PcMakeVector(EndingHandler));
  PcPortOut(0x21, 0xE0);  // IRQ 3 and 4 unmasked
  calls = 0;
  const bool wereOn = PcInterruptsOff();
  Edge(4);
  PcPortIn(0x3FD);
  EXPECT_EQ(calls, 0);
  PcInterruptsRestore(wereOn);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(flagInHandler);
  EXPECT_TRUE(PcInterruptsOff());
  PcInterruptsRestore(true);
  Edge(3);
  Edge(4);
  PcPortOut(0x3F9, 0);
  EXPECT_EQ(calls, 3);
}

TEST_F(CpuTest, BiosStandIns) {
  EXPECT_EQ(PcBiosModelByte(), 0xFC);
  uint8_t table[8] = {};
  EXPECT_FALSE(PcSystemConfigTable(table, 8));
  uint8_t buffer[4];
  PcRegisters registers = {0x0400, 0, 0, 0, buffer};
  PcInt14(&registers);
  EXPECT_EQ(registers.ax, 0x0400);  // a plain BIOS: no FOSSIL's 1954h
}

}  // namespace

// The UART driver's set-up against the UART models: probes, the FIFO steps, open and close
// with the UART, the controllers' masks and the vector as found, the line settings, and the
// open's failures.
#include <gtest/gtest.h>

#include "comm/com_address_table.h"
#include "comm/open_port_table.h"
#include "comm/port.h"
#include "comm/port_layer.h"
#include "comm/uart_interrupt.h"
#include "comm/uart_probe.h"
#include "comm/uart_setup.h"
#include "pc/host/machine/interrupts.h"
#include "pc/host/machine/machine.h"
#include "runtime/heap.h"
#include "uart_rig.h"

namespace {

using namespace uart_rig;

constexpr uint8_t kCom1Vector = 0x0C;

class UartSetupTest : public ::testing::Test {
 protected:
  Rig rig;
};

TEST_F(UartSetupTest, ProbeTellsTheFamilyApart) {
  struct Case {
    HostUartType type;
    uint16_t base;
    uint8_t expected;
  } cases[] = {
      {HostUartType::U8250B, 0x3F8, 1},
      {HostUartType::U16450, 0x2F8, 2},
      {HostUartType::U16550, 0x3E8, 3},
      {HostUartType::U16550A, 0x2E8, 4},
  };
  for (const Case& c : cases) rig.AddUart(c.base, 4, c.type);
  for (const Case& c : cases) {
    EXPECT_EQ(UartProbeType(c.base, true), c.expected) << std::hex << c.base;
    EXPECT_FALSE(UartFifoEnabled(c.base)) << "a FIFO that was off stays off";
  }
  EXPECT_EQ(UartProbeType(0x4220, true), 0) << "nothing on the bus there";
  EXPECT_EQ(UartProbeType(0x4220, false), 1) << "without the presence check: no scratch";
}

// The door's steps turn a FIFO that was off on at level 8 before the open saves the UART,
// so in both cases the close puts back level 8.
TEST_F(UartSetupTest, TheFifoStepsOfTheDoorAndTheOpenEndAtTriggerLevel14) {
  struct Case {
    bool fifoOnBefore;
    std::vector<uint8_t> fcrWritesAtClose;  // the restore step's
  } cases[] = {{false, {0xC1, 0x01, 0x81}}, {true, {0xC1, 0x01, 0x81}}};
  for (const Case& c : cases) {
    Rig fresh;
    Port& port = fresh.AddUart(kCom1, 4);
    if (c.fifoOnBefore) port.uart.Write(2, 0x81);
    PrepareAsTheDoorDoes(kCom1);
    EXPECT_TRUE(UartFifoEnabled(kCom1));
    PortHandle handle = nullptr;
    PortOpen(handle, 0, 5000, 5000);
    ASSERT_EQ(PortStatus, 0);
    // The last FCR write while open is the probe's C1h: trigger level 14.
    EXPECT_EQ(port.WritesTo(2).back(), 0xC1) << c.fifoOnBefore;
    EXPECT_EQ(Rig::ReadReg(port, kIir) & 0xC0, 0xC0);
    PortOptionsOn(handle, 0x10);  // restore the UART as found at close
    port.writes.clear();
    PortClose(handle);
    EXPECT_EQ(port.WritesTo(2), c.fcrWritesAtClose) << c.fifoOnBefore;
  }
}

TEST_F(UartSetupTest, OpenRunsTheInterruptsAndCloseLeavesEverythingAsFound) {
  Port& port = rig.AddUart(kCom1, 4);
  const std::vector<uint8_t> before = Rig::UartState(port);
  const PcVector vectorBefore = PcGetVector(kCom1Vector);
  PortHandle handle = nullptr;
  PortOpen(handle, 0, 5000, 5000);
  ASSERT_EQ(PortStatus, 0);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(OpenPortTable[0], handle);
  EXPECT_EQ(handle->TableSlot, 1);
  EXPECT_EQ(handle->IsrSlot, 1);
  EXPECT_EQ(handle->Options, 0x0077);
  EXPECT_EQ(handle->BaudRate, 38400);
  EXPECT_EQ(Rig::ReadReg(port, kIer), 0x0D);
  EXPECT_EQ(Rig::ReadReg(port, kMcr), 0x0B) << "DTR, RTS as found, OUT2 on";
  EXPECT_EQ(rig.pics.first.Mask() & 0x10, 0) << "IRQ 4 unmasked";
  EXPECT_NE(PcGetVector(kCom1Vector), vectorBefore);
  EXPECT_TRUE(PortCarrierPresent(handle));
  PortOptionsOff(handle, 0x20);  // the door core's options: 0057h
  PortClose(handle);
  EXPECT_EQ(handle, nullptr);
  EXPECT_EQ(PortStatus, 0);
  EXPECT_EQ(OpenPortTable[0], nullptr);
  EXPECT_EQ(Rig::UartState(port), before);
  EXPECT_EQ(PcGetVector(kCom1Vector), vectorBefore);
  EXPECT_EQ(rig.pics.first.Mask(), 0xF8) << "the IRQ masked again";
  EXPECT_TRUE(port.capture.dtr && port.capture.rts) << "the caller is not hung up";
}

TEST_F(UartSetupTest, CloseWithTheDefaultOptionsHangsUp) {
  Port& port = rig.AddUart(kCom1, 4);
  PortHandle handle = nullptr;
  PortOpen(handle, 0, 5000, 5000);
  ASSERT_EQ(PortStatus, 0);
  PortClose(handle);
  EXPECT_EQ(Rig::ReadReg(port, kMcr), 0x00);
  EXPECT_FALSE(port.capture.dtr || port.capture.rts);
  PortClose(handle);
  EXPECT_EQ(PortStatus, 0) << "an empty handle is accepted";
}

TEST_F(UartSetupTest, APortOnIrq10UsesTheSecondControllerAndTheCascade) {
  Port& port = rig.AddUart(kCom1, 10);
  PortSetComAddress(0, 0, 10, 0);
  PortHandle handle = nullptr;
  PortOpen(handle, 0, 5000, 5000);
  ASSERT_EQ(PortStatus, 0);
  EXPECT_EQ(handle->VectorNumber, 0x72);
  // The open masks the IRQ before it unmasks it: at A1h, never the cascade at 21h.
  for (uint8_t mask : rig.pics.first.maskWrites) EXPECT_EQ(mask & 0x04, 0) << int(mask);
  ASSERT_GE(rig.pics.second.maskWrites.size(), 2u);
  EXPECT_EQ(rig.pics.second.maskWrites[0] & 0x04, 0x04);
  EXPECT_TRUE(PortOptionsTest(handle, 0x1000));
  EXPECT_EQ(rig.pics.second.Mask() & 0x04, 0);
  EXPECT_EQ(rig.pics.first.Mask() & 0x04, 0);
  EXPECT_EQ(rig.pics.first.Mask() & 0x10, 0x10) << "IRQ 4 untouched";
  PortOptionsOff(handle, 0xFFFF);
  EXPECT_TRUE(PortOptionsTest(handle, 0x1000));
  const int eoisBefore = rig.pics.second.endOfInterrupts;
  PortWriteByte(handle, 'A');
  rig.RunFor(2000000);
  EXPECT_EQ(port.capture.bytes, "A");
  EXPECT_GT(rig.pics.second.endOfInterrupts, eoisBefore);
  EXPECT_EQ(rig.pics.second.endOfInterrupts, rig.pics.first.endOfInterrupts);
  EXPECT_EQ(rig.pics.second.InService() | rig.pics.first.InService(), 0);
  PortClose(handle);
  EXPECT_EQ(rig.pics.second.Mask() & 0x04, 0x04);
}

TEST_F(UartSetupTest, TheOpenFailsCleanly) {
  rig.AddUart(kCom1, 4);
  const uint16_t free = HeapLargestFree();
  PortHandle handle = nullptr;
  PortOpen(handle, 1, 5000, 5000);  // COM2: nothing at 2F8h
  EXPECT_EQ(PortStatus, 8906);
  EXPECT_EQ(handle, nullptr);
  PortOpen(handle, 0, 65521, 65521);  // more than the heap holds
  EXPECT_EQ(PortStatus, 8);
  EXPECT_EQ(handle, nullptr);
  PortOpen(handle, 0, 5000, 60000);
  EXPECT_EQ(PortStatus, 8);
  EXPECT_EQ(HeapLargestFree(), free);
  for (PortHandle entry : OpenPortTable) EXPECT_EQ(entry, nullptr);
}

TEST_F(UartSetupTest, ANinthUartPortFindsNoEntryPoint) {
  const uint16_t bases[] = {0x3F8, 0x2F8, 0x3E8, 0x2E8, 0x4220, 0x4228, 0x5220, 0x5228};
  for (uint16_t base : bases) rig.AddUart(base, 3);
  PortHandle handles[9] = {};
  for (ComIndex i = 0; i < 8; ++i) {
    PortOpen(handles[i], i, 10, 10);
    ASSERT_EQ(PortStatus, 0) << int(i);
    EXPECT_EQ(handles[i]->TableSlot, i + 1);
    EXPECT_EQ(handles[i]->IsrSlot, i + 1);
  }
  const uint16_t free = HeapLargestFree();
  PortOpen(handles[8], 0, 10, 10);  // a second open of COM1 is not detected, but finds no room
  EXPECT_EQ(PortStatus, 2900);
  EXPECT_EQ(handles[8], nullptr);
  EXPECT_EQ(HeapLargestFree(), free);
  PortClose(handles[2]);
  PortOpen(handles[2], 2, 10, 10);
  ASSERT_EQ(PortStatus, 0);
  EXPECT_EQ(handles[2]->TableSlot, 3) << "the freed entry and entry point are taken again";
  EXPECT_EQ(handles[2]->IsrSlot, 3);
}

TEST_F(UartSetupTest, TheLineSettingsAreReadFromTheUart) {
  Port& port = rig.AddUart(kCom1, 4);
  struct Case {
    uint8_t lcr, dll, dlm;
    int32_t baud;
    uint8_t parity, dataBits, stopBits;
  } cases[] = {
      {0x03, 0x03, 0x00, 38400, 0, 8, 1},  {0x1A, 0x30, 0x00, 2400, 2, 7, 1},
      {0x0F, 0x01, 0x00, 115200, 1, 8, 2}, {0x2B, 0x00, 0x00, 115200, 3, 8, 1},
      {0x38, 0x80, 0x01, 300, 4, 5, 1},    {0x23, 0x0C, 0x00, 9600, 0, 8, 1},
  };
  for (const Case& c : cases) {
    port.uart.Write(kLcr, 0x80);
    port.uart.Write(0, c.dll);
    port.uart.Write(1, c.dlm);
    port.uart.Write(kLcr, c.lcr);
    PortHandle handle = nullptr;
    PortOpen(handle, 0, 100, 100);
    ASSERT_EQ(PortStatus, 0);
    int32_t baud = 0;
    uint8_t parity = 9, dataBits = 0, stopBits = 0;
    PortDriver.GetLine(handle, baud, parity, dataBits, stopBits, false);
    EXPECT_EQ(baud, c.baud) << int(c.lcr);
    EXPECT_EQ(parity, c.parity) << int(c.lcr);
    EXPECT_EQ(dataBits, c.dataBits) << int(c.lcr);
    EXPECT_EQ(stopBits, c.stopBits) << int(c.lcr);
    PortClose(handle);
  }
}

TEST_F(UartSetupTest, TheExitStepClosesAPortLeftOpen) {
  Port& port = rig.AddUart(kCom1, 4);
  const std::vector<uint8_t> before = Rig::UartState(port);
  const PcVector vectorBefore = PcGetVector(kCom1Vector);
  PortHandle handle = nullptr;
  PortOpen(handle, 0, 5000, 5000);
  ASSERT_EQ(PortStatus, 0);
  PortOptionsOff(handle, 0x20);
  PortLayerExit();
  EXPECT_EQ(OpenPortTable[0], nullptr);
  EXPECT_EQ(Rig::UartState(port), before);
  EXPECT_EQ(PcGetVector(kCom1Vector), vectorBefore);
}

}  // namespace

namespace {

// Without 0010h the close does not write the saved registers back: it puts the vector back
// and turns OUT2 off, and leaves the rest as the port had it.
TEST_F(UartSetupTest, CloseWithoutTheRestoreOptionPutsBackOnlyTheVector) {
  Port& port = rig.AddUart(kCom1, 4);
  const PcVector vectorBefore = PcGetVector(kCom1Vector);
  PortHandle handle = nullptr;
  PortOpen(handle, 0, 5000, 5000);
  ASSERT_EQ(PortStatus, 0);
  PortOptionsOff(handle, 0x30);
  PortSetDtrRts(handle, true, false);
  PortClose(handle);
  EXPECT_EQ(PcGetVector(kCom1Vector), vectorBefore);
  EXPECT_EQ(Rig::ReadReg(port, kMcr), 0x01) << "DTR as the port had it, RTS and OUT2 off";
  EXPECT_EQ(Rig::ReadReg(port, kIer), 0x00);
  EXPECT_EQ(rig.pics.first.Mask() & 0x10, 0x10);
}

}  // namespace

namespace {

// A request that reaches an entry point after its port has closed is still ended, at the
// controllers of the IRQ that the entry point served, so that no level stays in service.
TEST_F(UartSetupTest, AnEntryPointWithoutItsPortStillEndsTheInterrupt) {
  struct Case {
    uint8_t irq;
    uint8_t vector;
  } cases[] = {{4, 0x0C}, {10, 0x72}};
  for (const Case& c : cases) {
    rig.AddUart(kCom1, c.irq);
    PortSetComAddress(0, 0, c.irq, 0);
    PortHandle handle = nullptr;
    PortOpen(handle, 0, 5000, 5000);
    ASSERT_EQ(PortStatus, 0);
    const uint8_t entry = handle->IsrSlot;
    PortClose(handle);
    PcSetVector(c.vector, UartEntryVector(entry));  // left pointing at the entry point
    PcPortOut(0x21, 0xE8);                          // IRQ 4 and the cascade unmasked
    PcPortOut(0xA1, 0xFB);                          // IRQ 10 unmasked
    HostIrq(c.irq)->SetLevel(true);
    PcPortIn(0x80);
    HostIrq(c.irq)->SetLevel(false);
    EXPECT_EQ(rig.pics.first.InService(), 0) << int(c.irq);
    EXPECT_EQ(rig.pics.second.InService(), 0) << int(c.irq);
    EXPECT_GT(rig.pics.first.endOfInterrupts, 0) << int(c.irq);
    PcSetVector(c.vector, HostBiosVector(c.vector));
    ComAddressTableReset();
  }
}

// A port moved to another row's base: the vector saved at open and put back at close is
// that of the port's own IRQ, and the other row's vector is never touched.
TEST(UartVectorRestore, TheVectorOfThePortsOwnIrqWhateverRowSharesItsBase) {
  struct Case {
    ComIndex index;
    uint16_t base;
    uint8_t irq, vector;  // as the door passes them (0: the IRQ's own)
    uint8_t own, other;   // the port's vector and that of the other row with the base
  } cases[] = {
      {0, 0x2E8, 11, 0x73, 0x73, 0x0B},  // COM1 at COM4's base, IRQ 11
      {1, 0x3F8, 3, 0, 0x0B, 0x0C},      // COM2 at COM1's base, still IRQ 3
      {3, 0x3F8, 5, 0, 0x0D, 0x0C},      // COM4 at COM1's base, IRQ 5
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.AddUart(c.base, c.irq);
    PortSetComAddress(c.index, c.base, c.irq, c.vector);
    const PcVector ownBefore = PcGetVector(c.own);
    const PcVector otherBefore = PcGetVector(c.other);
    PortHandle handle = nullptr;
    PortOpen(handle, c.index, 5000, 5000);
    ASSERT_EQ(PortStatus, 0);
    EXPECT_EQ(handle->SavedUart.Vector, ownBefore) << int(c.index);
    EXPECT_NE(PcGetVector(c.own), ownBefore) << int(c.index);
    EXPECT_EQ(PcGetVector(c.other), otherBefore) << int(c.index);
    PortOptionsOff(handle, 0x20);  // the door core's options: the UART restored at close
    PortClose(handle);
    EXPECT_EQ(PcGetVector(c.own), ownBefore) << int(c.index);
    EXPECT_EQ(PcGetVector(c.other), otherBefore) << int(c.index);
  }
}

// A host with its own interrupt-driven driver had the port's IRQ unmasked: the close puts
// the bit back unmasked; a masked IRQ is masked again. The other bits stay as they were.
TEST(UartIrqMask, TheCloseLeavesThePortsMaskBitAsTheOpenFoundIt) {
  struct Case {
    uint8_t irq;
    uint16_t maskPort;
    uint8_t bit;
  } cases[] = {{4, 0x21, 0x10}, {3, 0x21, 0x08}, {10, 0xA1, 0x04}};
  for (const Case& c : cases) {
    for (bool unmasked : {true, false}) {
      Rig rig;
      rig.AddUart(kCom1, c.irq);
      PortSetComAddress(0, 0, c.irq, 0);
      const uint8_t found = static_cast<uint8_t>(unmasked ? PcPortIn(c.maskPort) & ~c.bit
                                                          : PcPortIn(c.maskPort) | c.bit);
      PcPortOut(c.maskPort, found);
      PortHandle handle = nullptr;
      PortOpen(handle, 0, 5000, 5000);
      ASSERT_EQ(PortStatus, 0);
      EXPECT_EQ(PcPortIn(c.maskPort) & c.bit, 0) << "unmasked while open";
      PortOptionsOff(handle, 0x20);
      PortClose(handle);
      EXPECT_EQ(PcPortIn(c.maskPort), found) << int(c.irq) << " " << unmasked;
    }
  }
}

// COM3 and COM4 take the PS/2 or the AT address set at open, by Com34Mode and, in mode 2,
// by the BIOS's model byte and configuration table (length word, model, submodel).
TEST(Com34Choice, ThePs2OrTheAtSetByModeAndMachine) {
  struct Case {
    uint8_t mode;
    uint8_t modelByte;
    std::vector<uint8_t> table;
    ComIndex index;
    ComAddressRow row;
  } cases[] = {
      {2, 0xFC, {8, 0, 0xFC, 0x04}, 2, {0x3220, 3, 0x0B}},  // a PS/2: model FCh, submodel 4
      {2, 0xFC, {8, 0, 0xFC, 0x04}, 3, {0x3228, 3, 0x0B}},
      {2, 0xFF, {8, 0, 0xFC, 0x04}, 2, {0x3E8, 4, 0x0C}},   // model byte FFh: not a PS/2
      {2, 0xFC, {}, 2, {0x3E8, 4, 0x0C}},                   // no configuration table
      {2, 0xFC, {8, 0, 0xFC, 0x03}, 2, {0x3E8, 4, 0x0C}},   // an AT's submodel
      {2, 0xFC, {8, 0, 0xF8, 0x00}, 3, {0x3228, 3, 0x0B}},  // model below FCh
      {2, 0xF8, {8, 0, 0xF8, 0x80}, 2, {0x3E8, 4, 0x0C}},   // submodel bit 7: not a PS/2
      {0, 0xFF, {}, 2, {0x3220, 3, 0x0B}},                  // always PS/2
      {1, 0xFC, {8, 0, 0xFC, 0x04}, 3, {0x2E8, 3, 0x0B}},   // always AT
      {3, 0xFC, {8, 0, 0xFC, 0x04}, 2, {0x3E8, 4, 0x0C}},   // kept as the table has it
  };
  for (const Case& c : cases) {
    Rig rig([&](HostMachineConfig& config) {
      config.biosModel = c.modelByte;
      config.systemConfigTable = c.table;
    });
    Com34Mode = c.mode;
    PortHandle handle = nullptr;
    PortOpen(handle, c.index, 100, 100);
    EXPECT_EQ(PortStatus, 8906) << "no UART there: only the address is looked at";
    const ComAddressRow& row = ComAddressTable.Rows[c.index];
    EXPECT_EQ(row.Base, c.row.Base)
        << int(c.mode) << " " << int(c.modelByte) << " " << int(c.index);
    EXPECT_EQ(row.Irq, c.row.Irq) << int(c.mode) << " " << int(c.modelByte);
    EXPECT_EQ(row.Vector, c.row.Vector) << int(c.mode) << " " << int(c.modelByte);
  }
}

}  // namespace

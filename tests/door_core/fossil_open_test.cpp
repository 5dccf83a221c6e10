// The door's open of a caller's port through the FOSSIL driver (PortDriverType 3) on the
// simulated PC's resident FOSSIL: no address or FIFO step even with an IRQ and a base in
// the node configuration, the FOSSIL's options, DTR and RTS up, its flow control on.
#include <gtest/gtest.h>

#include "comm/port.h"
#include "comm/port_layer.h"
#include "door/door_init.h"
#include "door/door_state.h"
#include "pc/cpu.h"
#include "pc/host/machine/machine.h"
#include "runtime/bytes.h"
#include "tests/support/temp_dir.h"

namespace {

class FossilOpenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HostMachineConfig config = HostTestMachineConfig();
    config.fossilPorts = {1};
    config.com[0].line = "script:" + dir_.Write("caller.txt", "0s dcd 1\n0s dsr 1\n0s cts 1\n");
    config.com[0].capture = dir_.path() + "/capture.txt";
    HostMachineReset(config);
    StartPortLayer();
    DoorState = DoorStateRecord{};
    SetU8(DoorState.Drop.bytes, Drop::PortDriverType, 3);
    SetU8(DoorState.Drop.bytes, Drop::ComPort, 1);
    SetU8(DoorState.Config.bytes, Config::PortIrq, 10);
    SetU16(DoorState.Config.bytes, Config::PortBase, 0x2E8);
  }
  void TearDown() override {
    PortLayerExit();
    PcHostMachineReset();
  }
  TempDir dir_;
};

TEST_F(FossilOpenTest, TheFossilPathSkipsTheAddressAndFifoStepsAndSetsTheFossilsOptions) {
  OpenPortForCaller();
  ASSERT_EQ(PortStatus, 0);
  PortHandle port = DoorState.Port;
  ASSERT_NE(port, nullptr);
  EXPECT_FALSE(DoorState.UartDriver);
  EXPECT_EQ(port->Options, 0xA057) << "A077h, with the hang-up at close (20h) cleared";
  EXPECT_EQ(port->ModemControl, 0x03) << "DTR and RTS up";
  EXPECT_EQ(port->HwRxLines, 1) << "the FOSSIL's CTS/RTS flow control on";
  EXPECT_EQ(ComAddressTable.Rows[0].Base, 0x3F8) << "no address from the node configuration";
  EXPECT_EQ(ComAddressTable.Rows[0].Irq, 4);
  // COM1's UART as the machine started it: the FIFO step would have turned it on (C0h).
  EXPECT_EQ(PcPortIn(0x3FA) & 0xC0, 0x00);
}

}  // namespace

// The door's open of a caller's port through the UART driver on the UART models: its steps
// before the open (a probe, the FIFO on at level 8) reach the UART that the open then takes,
// also where COM3 and COM4 move to the PS/2's addresses at the open.
#include <gtest/gtest.h>

#include <algorithm>

#include "comm/port.h"
#include "door/door_init.h"
#include "door/door_state.h"
#include "runtime/bytes.h"
#include "uart_rig.h"

namespace {

using namespace uart_rig;

TEST(DoorPortOpen, TheFifoStepReachesTheUartTheOpenTakesOnAPs2AndAnAt) {
  struct Case {
    bool ps2;
    uint8_t comPort;
    uint16_t base;
    uint8_t irq;
  } cases[] = {
      {true, 3, 0x3220, 3},
      {true, 4, 0x3228, 3},
      {false, 3, 0x3E8, 4},
  };
  for (const Case& c : cases) {
    Rig rig([&](HostMachineConfig& config) {
      config.biosModel = c.ps2 ? 0xFC : 0xFF;
      config.systemConfigTable = {8, 0, 0xFC, 0x04};
    });
    Port& port = rig.AddUart(c.base, c.irq);
    DoorState = DoorStateRecord{};
    SetU8(DoorState.Drop.bytes, Drop::ComPort, c.comPort);
    OpenPortForCaller();
    ASSERT_EQ(PortStatus, 0) << std::hex << c.base;
    ASSERT_NE(DoorState.Port, nullptr);
    EXPECT_EQ(DoorState.Port->BaseAddress, c.base);
    // The door's level 8 comes before the open's probes leave the FIFO at level 14.
    const std::vector<uint8_t> fcr = port.WritesTo(2);
    EXPECT_NE(std::find(fcr.begin(), fcr.end(), 0x81), fcr.end()) << std::hex << c.base;
    EXPECT_EQ(Rig::ReadReg(port, kIir) & 0xC0, 0xC0) << std::hex << c.base;
    PortClose(DoorState.Port);
    EXPECT_EQ(Rig::ReadReg(port, kIir) & 0xC0, 0xC0) << "the FIFO stays on, at level 8";
    EXPECT_EQ(port.WritesTo(2).back(), 0x81) << std::hex << c.base;
  }
}

}  // namespace

// The port layer with no driver installed: every operation fails with NoDriver and no
// port is ever opened.
#include "comm/port.h"

uint16_t PortStatus = 0;

namespace {
void Fail() { PortStatus = PortError::NoDriver; }
}  // namespace

void InstallNullDriver() { PortStatus = 0; }

void PortOpen(PortHandle& handle, ComIndex, uint16_t, uint16_t) {
  handle = nullptr;
  Fail();
}
void PortClose(PortHandle& handle) { handle = nullptr; }
bool PortCarrierPresent(PortHandle) {
  Fail();
  return false;
}
bool PortCanWrite(PortHandle) {
  Fail();
  return false;
}
void PortWriteByte(PortHandle, uint8_t) { Fail(); }
bool PortTransmitterEmpty(PortHandle) {
  Fail();
  return true;
}
void PortDrainOutput(PortHandle, uint16_t) { Fail(); }
void PortFlushInput(PortHandle) { Fail(); }
void PortSetDtr(PortHandle, bool) { Fail(); }
void PortSetRts(PortHandle, bool) { Fail(); }
void PortHardwareFlowOn(PortHandle, uint16_t, uint16_t, uint16_t) { Fail(); }
void PortOptionsOn(PortHandle, uint16_t) { Fail(); }
void PortOptionsOff(PortHandle, uint16_t) { Fail(); }
bool PortOptionsTest(PortHandle, uint16_t) {
  Fail();
  return false;
}

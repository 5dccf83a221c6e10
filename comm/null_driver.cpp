#include "comm/null_driver.h"

#include "comm/port_driver_table.h"

namespace {

void Fail() {
  PortStatus = PortError::NoDriver;
}

void NullOpenWithLine(PortHandle& handle, ComIndex, int32_t, uint8_t, uint8_t, uint8_t, uint16_t,
                      uint16_t) {
  handle = nullptr;
  Fail();
}
void NullOpen(PortHandle& handle, ComIndex, uint16_t, uint16_t) {
  handle = nullptr;
  Fail();
}
void NullWithHandle(PortHandle&) {
  Fail();
}
void NullSetLine(PortHandle, int32_t, uint8_t, uint8_t, uint8_t) {
  Fail();
}
void NullGetLine(PortHandle, int32_t&, uint8_t&, uint8_t&, uint8_t&, bool) {
  Fail();
}
void NullSetDtrRts(PortHandle, bool, bool) {
  Fail();
}
void NullGetDtrRts(PortHandle, bool& dtr, bool& rts) {
  dtr = false;
  rts = false;
  Fail();
}
uint8_t NullByte(PortHandle) {
  Fail();
  return 0;
}
void NullWriteByte(PortHandle, uint8_t) {
  Fail();
}
void NullAction(PortHandle) {
  Fail();
}
bool NullTest(PortHandle) {
  Fail();
  return false;
}
void NullSwitch(PortHandle, bool) {
  Fail();
}
void NullSaveUart(PortHandle, UartSaveArea&) {
  Fail();
}
void NullRestoreUart(PortHandle, const UartSaveArea&) {
  Fail();
}
void NullSetHardwareFlow(PortHandle, bool, uint16_t, uint16_t, uint16_t) {
  Fail();
}
void NullBufferCounts(PortHandle, uint16_t& inCount, uint16_t& outCount) {
  inCount = 0;
  outCount = 0;
  Fail();
}
void NullFlushBuffers(PortHandle, bool, bool) {
  Fail();
}
void NullSetComAddress(ComIndex, uint16_t, uint8_t, uint8_t) {
  Fail();
}

}  // namespace

void InstallNullDriver() {
  const auto raise = PortDriver.RaiseError;
  PortDriver = PortDriverTable{NullOpenWithLine,
                               NullOpen,
                               NullWithHandle,
                               NullSetLine,
                               NullGetLine,
                               NullSetDtrRts,
                               NullGetDtrRts,
                               NullByte,
                               NullByte,
                               NullWriteByte,
                               NullAction,
                               NullTest,
                               NullTest,
                               NullAction,
                               NullSwitch,
                               NullSwitch,
                               NullSaveUart,
                               NullRestoreUart,
                               raise,
                               NullByte,
                               NullByte,
                               NullSetHardwareFlow,
                               NullTest,
                               NullSwitch,
                               NullTest,
                               NullSwitch,
                               NullBufferCounts,
                               NullFlushBuffers,
                               NullSetComAddress};
}

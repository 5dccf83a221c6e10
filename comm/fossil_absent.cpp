// Until the FOSSIL driver is built, its table answers every open as a machine without a
// FOSSIL does (NoFossil, the handle left as it was) and fails everything else as the null
// driver does.
#include "comm/fossil_driver.h"
#include "comm/null_driver.h"
#include "comm/port_driver_table.h"

namespace {
void NoFossilOpen(PortHandle&, ComIndex, uint16_t, uint16_t) {
  PortStatus = PortError::NoFossil;
}
}  // namespace

void InstallFossilDriver() {
  const auto kick = PortDriver.KickTransmitter;
  InstallNullDriver();
  PortDriver.Open = NoFossilOpen;
  PortDriver.KickTransmitter = kick;
}

#include "comm/port_layer.h"

#include "comm/fossil_driver.h"
#include "comm/null_driver.h"
#include "comm/open_port_table.h"
#include "comm/uart_setup.h"
#include "runtime/halt.h"
#include "runtime/heap.h"

namespace {

ExitProcedure previousExitProc = nullptr;

HeapFailureAnswer ReturnEmpty(uint16_t) {
  return HeapFailureAnswer::ReturnEmpty;
}

}  // namespace

void StartPortLayer() {
  SetHeapFailureHandler(ReturnEmpty);
  InstallNullDriver();
  OpenPortTableClear();
  previousExitProc = SetExitProc(PortLayerExit);
  InstallFossilDriver();
  InstallUartDriver();
  UartDriverStart();
}

void PortLayerExit() {
  SetExitProc(previousExitProc);
  for (uint8_t entry = 1; entry <= kOpenPortEntries; ++entry) {
    PortHandle& handle = OpenPortEntry(entry);
    if (handle != nullptr) handle->CloseHook(handle);
  }
}

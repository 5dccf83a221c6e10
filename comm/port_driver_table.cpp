#include "comm/port_driver_table.h"

// Until the layer's start-up installs a driver, only the raise step is there: every driver
// shares it, and the null driver keeps it.
PortDriverTable PortDriver = {nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              PortRaiseErrorCommon,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr};

uint16_t PortStatus = 0;

void PortDefaultErrorHook(void*, uint16_t&) {}
bool PortDefaultAbortHook() {
  return false;
}

void PortRaiseErrorCommon(PortHandle handle, uint16_t code) {
  PortStatus = code;
  if (handle == nullptr) return;
  if (handle->ErrorHook != PortDefaultErrorHook) {
    uint16_t copy = code;
    handle->ErrorHook(handle->ErrorData, copy);
  }
  if (handle->ReduceCodes) PortStatus = static_cast<uint16_t>(PortStatus % PortError::Raised);
}

// The plain BIOS's interrupt 14h: functions 00h-03h on the UARTs of its COM table (3F8h,
// 2F8h, 3E8h, 2E8h) over the bus; any other function, or a port beyond the table, returns
// with the registers as they were (so no FOSSIL signature).
#pragma once

#include "pc/cpu.h"
#include "pc/host/machine/bus.h"
#include "pc/host/machine/interrupts.h"

class HostBiosSerial final : public HostSoftwareService {
 public:
  explicit HostBiosSerial(HostBus& bus) : bus_(bus) {}
  void Call(PcRegisters* registers) override;

 private:
  HostBus& bus_;
};

// The I/O bus of the simulated PC and the hooks through which devices join the machine:
// port ranges, an interrupt controller, devices that act at times of the machine clock,
// and the interrupt 14h service.
#pragma once

#include <stdint.h>

#include "host_devices.h"
#include "pc/cpu.h"

// Maps `count` ports from `base` to the device (the latest mapping of a port wins).
void HostBusMap(uint16_t base, uint16_t count, HostPortDevice* device);
void HostBusUnmap(HostPortDevice* device);
void HostBusReset();

// What stands between the devices' interrupt lines and the CPU (the 8259 pair).
class HostInterruptController {
 public:
  virtual ~HostInterruptController() = default;
  // A request the CPU should take now: its vector number, the request then in service.
  virtual bool TakeInterrupt(uint8_t* vector) = 0;
};

void HostSetInterruptController(HostInterruptController* controller);

void HostAddTimedDevice(HostTimedDevice* device);
void HostRemoveTimedDevice(HostTimedDevice* device);

using HostInt14Service = void (*)(PcRegisters* registers);
// The resident driver on interrupt 14h; null for none (the BIOS then answers AX = 0).
void HostSetInt14Service(HostInt14Service service);

// Brings the timed devices up to the machine clock, then takes pending interrupts.
void HostMachineCatchUp();

// Takes pending interrupts while the interrupt flag is set: each handler runs with the flag
// off, as after a real interrupt.
void HostDeliverInterrupts();

// Runs the handler that vector `value` identifies; false for a vector not made by
// PcMakeVector (the BIOS's own), which does nothing here.
bool HostRunVector(PcVector value);

// Test hook: a fresh machine: no devices, no controller, no interrupt 14h service, the
// vectors as the BIOS leaves them, interrupts on.
void PcHostMachineReset();

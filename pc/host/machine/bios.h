// The BIOS timer tick: counter 0 of the timer interrupting on IRQ 0, and the tick count
// at 0040:006C that the BIOS derives from it.
#pragma once

#include <stdint.h>

#include "pc/host/machine/device.h"

// The timer's IRQ 0 as an event of the machine clock.
class HostBiosTimer : public HostTimedDevice {
 public:
  uint64_t NextEventNanos() override;
  void RunUntil(uint64_t nanos) override;
  // Counts from the tick that the time of day stands at when next asked (after a reset of
  // the machine, or when the time of day is set).
  void Reset() { started_ = false; }

 private:
  void Start();
  uint64_t Due() const;
  bool started_ = false;
  int64_t lastTick_ = 0;
  uint64_t due_ = 0;  // machine time at which the tick after lastTick_ begins
};

// The plain BIOS's interrupt 14h: functions 00h-03h on the UARTs of its COM table, any
// other function returns with the registers as they were (so no FOSSIL signature).
struct PcRegisters;
void HostBiosInt14(PcRegisters* registers);

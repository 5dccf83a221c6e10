// The BIOS: the timer tick (counter 0 of the timer interrupting on IRQ 0) and the tick
// count at 0040:006C that it derives from it, the model byte and the configuration table.
#pragma once

#include <stdint.h>

#include "pc/host/machine/clock.h"
#include "pc/host/machine/device.h"
#include "pc/host/machine/machine_config.h"
#include "pc/host/machine/scheduler.h"

// The timer's IRQ 0 as an event of `clock`, raised on `irq`.
class HostBiosTimer : public HostTimedDevice {
 public:
  HostBiosTimer(const HostClock& clock, HostIrqLine* irq) : clock_(clock), irq_(irq) {}
  uint64_t NextEventNanos() override;
  void RunUntil(uint64_t nanos) override;
  // Counts from the tick that the time of day stands at when next asked (after the time
  // of day is set).
  void Reset() { started_ = false; }

 private:
  void Start();
  uint64_t Due() const;
  const HostClock& clock_;
  HostIrqLine* irq_;
  bool started_ = false;
  int64_t lastTick_ = 0;
  uint64_t due_ = 0;  // machine time at which the tick after lastTick_ begins
};

// The BIOS's data and services of the machine that `config` describes.
class HostBios {
 public:
  HostBios(const HostMachineConfig& config, const HostClock& clock, HostScheduler& scheduler)
      : config_(config), clock_(clock), scheduler_(scheduler) {}

  // The tick count at 0040:006C; reading it costs machine time.
  uint32_t Ticks();
  // The model byte at F000:FFFE.
  uint8_t ModelByte() const { return config_.biosModel; }
  // Interrupt 15h function C0h: the first `count` bytes of the table; false for none.
  bool SystemConfigTable(uint8_t* out, uint8_t count) const;

 private:
  const HostMachineConfig& config_;
  const HostClock& clock_;
  HostScheduler& scheduler_;
  // The count for the tick-base times from `tickFrom_` up to `tickUntil_`: a program reads
  // it many times a tick, and a tick never spans midnight.
  uint32_t ticks_ = 0;
  int64_t tickFrom_ = 0;
  int64_t tickUntil_ = 0;
};

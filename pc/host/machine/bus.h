// The I/O bus of the simulated PC: port ranges mapped to devices; an unmapped port reads
// FFh. Every access costs an ISA bus cycle of machine time and is followed by interrupt
// delivery.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "pc/host/machine/device.h"
#include "pc/host/machine/interrupts.h"
#include "pc/host/machine/scheduler.h"

// The bus's part of the machine: an access moves time on through `scheduler`, then the
// device answers, then `interrupts` takes what is pending.
class HostBus {
 public:
  HostBus(HostScheduler& scheduler, HostInterrupts& interrupts)
      : scheduler_(scheduler), interrupts_(interrupts) {}
  HostBus(const HostBus&) = delete;
  HostBus& operator=(const HostBus&) = delete;

  struct Range {
    uint16_t base;
    uint16_t count;
    HostPortDevice* device;
  };

  // Maps `count` ports from `base` to the device (the latest mapping of a port wins).
  void Map(uint16_t base, uint16_t count, HostPortDevice* device) {
    ranges_.push_back(Range{base, count, device});
  }
  // Removes every range of the device.
  void Unmap(HostPortDevice* device);

  // The range that answers `port`, null for an unmapped one.
  const Range* RangeOf(uint16_t port) const {
    for (size_t i = ranges_.size(); i-- > 0;)
      if (port >= ranges_[i].base && port - ranges_[i].base < ranges_[i].count) return &ranges_[i];
    return nullptr;
  }

  uint8_t In(uint16_t port);
  void Out(uint16_t port, uint8_t value);

 private:
  HostScheduler& scheduler_;
  HostInterrupts& interrupts_;
  std::vector<Range> ranges_;
};

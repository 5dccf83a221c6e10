// The I/O bus of the simulated PC: port ranges mapped to devices; an unmapped port reads
// FFh. Every access costs an ISA bus cycle of machine time and is followed by interrupt
// delivery.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "pc/host/machine/device.h"

// Maps `count` ports from `base` to the device (the latest mapping of a port wins).
void HostBusMap(uint16_t base, uint16_t count, HostPortDevice* device);
// Removes every range of the device.
void HostBusUnmap(HostPortDevice* device);

// The bus's part of the machine.
struct HostBus {
  struct Range {
    uint16_t base;
    uint16_t count;
    HostPortDevice* device;
  };
  std::vector<Range> ranges;

  const Range* RangeOf(uint16_t port) const {
    for (size_t i = ranges.size(); i-- > 0;)
      if (port >= ranges[i].base && port - ranges[i].base < ranges[i].count) return &ranges[i];
    return nullptr;
  }
};

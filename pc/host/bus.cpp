// The I/O bus: port ranges mapped to devices; an unmapped port reads FFh.
#include <cstddef>
#include <vector>

#include "host_bus.h"
#include "host_clock.h"

namespace {

// An ISA bus cycle.
constexpr uint64_t kPortAccessNanos = 1000;
constexpr uint8_t kOpenBus = 0xFF;

struct PortRange {
  uint16_t base;
  uint16_t count;
  HostPortDevice* device;
};

std::vector<PortRange>& Ranges() {
  static std::vector<PortRange> ranges;
  return ranges;
}

const PortRange* RangeOf(uint16_t port) {
  const std::vector<PortRange>& ranges = Ranges();
  for (size_t i = ranges.size(); i-- > 0;)
    if (port >= ranges[i].base && port - ranges[i].base < ranges[i].count) return &ranges[i];
  return nullptr;
}

}  // namespace

void HostBusMap(uint16_t base, uint16_t count, HostPortDevice* device) {
  Ranges().push_back(PortRange{base, count, device});
}

void HostBusUnmap(HostPortDevice* device) {
  std::vector<PortRange>& ranges = Ranges();
  for (size_t i = ranges.size(); i-- > 0;)
    if (ranges[i].device == device) ranges.erase(ranges.begin() + static_cast<long>(i));
}

void HostBusReset() {
  Ranges().clear();
}

uint8_t PcPortIn(uint16_t port) {
  HostClockAdvance(kPortAccessNanos);
  HostMachineCatchUp();
  const PortRange* range = RangeOf(port);
  const uint8_t value =
      range ? range->device->Read(static_cast<uint16_t>(port - range->base)) : kOpenBus;
  HostDeliverInterrupts();
  return value;
}

void PcPortOut(uint16_t port, uint8_t value) {
  HostClockAdvance(kPortAccessNanos);
  HostMachineCatchUp();
  if (const PortRange* range = RangeOf(port))
    range->device->Write(static_cast<uint16_t>(port - range->base), value);
  HostDeliverInterrupts();
}

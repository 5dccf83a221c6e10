// Port accesses: the clock moves on by a bus cycle (devices and interrupts keep up), then
// the device answers, then pending interrupts are taken.
#include "pc/host/machine/bus.h"

#include "pc/host/machine/interrupts.h"
#include "pc/host/machine/machine.h"
#include "pc/host/machine/scheduler.h"

namespace {

// An ISA bus cycle.
constexpr uint64_t kPortAccessNanos = 1000;
constexpr uint8_t kOpenBus = 0xFF;

HostBus& Bus() {
  return TheMachine().bus;
}

}  // namespace

void HostBusMap(uint16_t base, uint16_t count, HostPortDevice* device) {
  Bus().ranges.push_back(HostBus::Range{base, count, device});
}

void HostBusUnmap(HostPortDevice* device) {
  std::vector<HostBus::Range>& ranges = Bus().ranges;
  for (size_t i = ranges.size(); i-- > 0;)
    if (ranges[i].device == device) ranges.erase(ranges.begin() + static_cast<long>(i));
}

uint8_t PcPortIn(uint16_t port) {
  HostAdvance(kPortAccessNanos);
  HostSchedulerNotePortRead(port);
  const HostBus::Range* range = Bus().RangeOf(port);
  const uint8_t value =
      range ? range->device->Read(static_cast<uint16_t>(port - range->base)) : kOpenBus;
  HostDeliverInterrupts();
  return value;
}

void PcPortOut(uint16_t port, uint8_t value) {
  HostAdvance(kPortAccessNanos);
  if (const HostBus::Range* range = Bus().RangeOf(port))
    range->device->Write(static_cast<uint16_t>(port - range->base), value);
  HostDeliverInterrupts();
}

// Port accesses: the clock moves on by a bus cycle (devices and interrupts keep up), then
// the device answers, then pending interrupts are taken.
#include "pc/host/machine/bus.h"

namespace {

// An ISA bus cycle.
constexpr uint64_t kPortAccessNanos = 1000;
constexpr uint8_t kOpenBus = 0xFF;

}  // namespace

void HostBus::Unmap(HostPortDevice* device) {
  for (size_t i = ranges_.size(); i-- > 0;)
    if (ranges_[i].device == device) ranges_.erase(ranges_.begin() + static_cast<long>(i));
}

uint8_t HostBus::In(uint16_t port) {
  scheduler_.Advance(kPortAccessNanos);
  scheduler_.NotePortRead(port);
  const Range* range = RangeOf(port);
  const uint8_t value =
      range ? range->device->Read(static_cast<uint16_t>(port - range->base)) : kOpenBus;
  interrupts_.Deliver();
  return value;
}

void HostBus::Out(uint16_t port, uint8_t value) {
  scheduler_.Advance(kPortAccessNanos);
  if (const Range* range = RangeOf(port))
    range->device->Write(static_cast<uint16_t>(port - range->base), value);
  interrupts_.Deliver();
}

// BIOS data and services: the timer tick count, the model byte, the configuration table.
#include "bios_ticks.h"
#include "host_bus.h"
#include "host_clock.h"
#include "pc/cpu.h"

namespace {

// The timer runs at 1193180 / 65536 Hz: 1800B0h ticks make a day.
constexpr uint64_t kTicksPerDay = 0x1800B0;
constexpr uint64_t kTickReadNanos = 1000;
constexpr uint8_t kModelAt = 0xFC;

uint64_t TicksAt(uint64_t nanosOfDay) {
  return static_cast<uint64_t>(static_cast<unsigned __int128>(nanosOfDay) * kTicksPerDay /
                               kNanosPerDay);
}

}  // namespace

// Machine time of the next tick of the timer.
uint64_t HostBiosNextTickNanos() {
  const uint64_t ofDay = HostClockTickBaseNanos();
  const uint64_t nextTick = TicksAt(ofDay) + 1;
  // The first nanosecond of the day at which the count reaches nextTick.
  const uint64_t at = static_cast<uint64_t>(
      (static_cast<unsigned __int128>(nextTick) * kNanosPerDay + kTicksPerDay - 1) / kTicksPerDay);
  return HostClockNanos() + (at - ofDay);
}

uint32_t PcBiosTicks() {
  HostClockAdvance(kTickReadNanos);
  // The devices run up to the new time, so that a loop polling the tick count sees the
  // interrupts of bytes leaving meanwhile.
  HostMachineCatchUp();
  return static_cast<uint32_t>(TicksAt(HostClockTickBaseNanos()) % kTicksPerDay);
}

uint8_t PcBiosModelByte() {
  return kModelAt;
}

bool PcSystemConfigTable(uint8_t*, uint8_t) {
  return false;
}

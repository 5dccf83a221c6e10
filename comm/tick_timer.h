// A timer on the BIOS tick count (about 18.2 ticks a second), which returns to 0 at
// midnight after 1800B0h ticks.
#pragma once

#include <stdint.h>

struct TickTimer {
  int32_t Start;
  int32_t Expiry;
};

constexpr int32_t kTicksPerDay = 0x1800B0;
// BIOS ticks in 100 seconds, rounded up: 18.2065 a second.
constexpr uint32_t kTicksPer100Seconds = 1821;

// The ticks, rounded up, in `seconds` seconds.
constexpr int32_t TicksForSeconds(uint32_t seconds) {
  return static_cast<int32_t>((seconds * kTicksPer100Seconds + 99) / 100);
}

// Starts `timer` to expire `ticks` ticks from now (at most a day).
void TimerStart(TickTimer& timer, int32_t ticks);
// True once the tick count has passed the expiry, also across midnight.
bool TimerExpired(const TickTimer& timer);
// The ticks, rounded up, that `bits` bits take at `baud` bits a second.
int32_t TicksForBits(uint32_t bits, int32_t baud);

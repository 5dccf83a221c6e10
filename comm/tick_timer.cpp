#include "comm/tick_timer.h"

#include "pc/cpu.h"

namespace {
// Bit counts above this would overflow the product below; they take over a day anyway.
constexpr uint32_t kMostBits = 0xFFFFFFFFu / kTicksPer100Seconds;

int32_t Now() {
  return static_cast<int32_t>(PcBiosTicks());
}
}  // namespace

void TimerStart(TickTimer& timer, int32_t ticks) {
  if (ticks > kTicksPerDay) ticks = kTicksPerDay;
  timer.Start = Now();
  timer.Expiry = timer.Start + ticks;
}

bool TimerExpired(const TickTimer& timer) {
  const int32_t now = Now();
  if (now > timer.Expiry) return true;
  if (now < timer.Start) return now + kTicksPerDay > timer.Expiry;
  return false;
}

int32_t TicksForBits(uint32_t bits, int32_t baud) {
  if (baud <= 0 || bits > kMostBits) return kTicksPerDay;
  const uint32_t per100Seconds = static_cast<uint32_t>(baud) * 100;
  return static_cast<int32_t>((bits * kTicksPer100Seconds + per100Seconds - 1) / per100Seconds);
}

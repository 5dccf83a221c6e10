// BIOS data: the timer tick count, the model byte, the configuration table.
#include "pc/host/machine/bios.h"

#include "pc/timer_clock.h"

namespace {

// The count goes back to 0 after 1800B0h ticks, at midnight.
constexpr uint32_t kTicksPerDay = 0x1800B0;
constexpr uint64_t kTickReadNanos = 1000;

// The BIOS's tick count maps the day linearly on 1800B0h ticks, which is the timer's rate
// (65536 counts a tick) to within three ticks a day.
static_assert(static_cast<uint64_t>(kPcTimerHertz) * 86400 / kPcTimerCountsPerTick - kTicksPerDay <
              3);

// Ticks since 1970-01-01 00:00 local at time of day `localNanos`.
int64_t TickAt(int64_t localNanos) {
  const __int128 scaled = static_cast<__int128>(localNanos) * kTicksPerDay;
  const __int128 perDay = kNanosPerDay;
  return static_cast<int64_t>(scaled >= 0 ? scaled / perDay : (scaled - perDay + 1) / perDay);
}

// The first nanosecond of local time at which tick `tick` has begun.
int64_t StartOfTick(int64_t tick) {
  const __int128 nanos = static_cast<__int128>(tick) * kNanosPerDay;
  return static_cast<int64_t>(nanos >= 0 ? (nanos + kTicksPerDay - 1) / kTicksPerDay
                                         : nanos / kTicksPerDay);
}

}  // namespace

void HostBiosTimer::Start() {
  if (started_) return;
  started_ = true;
  lastTick_ = TickAt(clock_.TickBaseNanos());
  due_ = Due();
}

// The time of day runs with the machine clock, so the next tick's machine time holds until
// the time of day is set again.
uint64_t HostBiosTimer::Due() const {
  const int64_t local = clock_.TickBaseNanos();
  const int64_t due = StartOfTick(lastTick_ + 1) - local;
  return clock_.Nanos() + static_cast<uint64_t>(due > 0 ? due : 0);
}

uint64_t HostBiosTimer::NextEventNanos() {
  Start();
  return due_;
}

// Counter 0's output rises once a tick, where IRQ 0's request is latched. It is held high
// through the tick (on a PC it falls half way), so that the request stays up until it is
// taken however long interrupts are off and the tick stays the only event of the timer; a
// request not taken by the next tick is withdrawn there and raised again.
void HostBiosTimer::RunUntil(uint64_t) {
  Start();
  const int64_t tick = TickAt(clock_.TickBaseNanos());
  if (tick != lastTick_) {
    lastTick_ = tick;
    irq_->SetLevel(false);
    irq_->SetLevel(true);
  }
  due_ = Due();
}

uint32_t HostBios::Ticks() {
  scheduler_.NoteClockRead();
  scheduler_.Advance(kTickReadNanos);
  const int64_t local = clock_.TickBaseNanos();
  if (local >= tickFrom_ && local < tickUntil_) return ticks_;
  const int64_t midnight = HostDayOfLocal(local) * static_cast<int64_t>(kNanosPerDay);
  const int64_t tick = TickAt(local);
  ticks_ = static_cast<uint32_t>((tick - TickAt(midnight)) % kTicksPerDay);
  tickFrom_ = StartOfTick(tick);
  tickUntil_ = StartOfTick(tick + 1);
  return ticks_;
}

bool HostBios::SystemConfigTable(uint8_t* out, uint8_t count) const {
  const std::vector<uint8_t>& table = config_.systemConfigTable;
  if (table.empty()) return false;
  for (uint8_t i = 0; i < count; ++i) out[i] = i < table.size() ? table[i] : 0;
  return true;
}

// The machine clock: virtual or real time, and the time of day that runs with it.
#include "pc/host/machine/clock.h"

#include <time.h>

#include <algorithm>

#include "pc/dos_clock.h"
#include "pc/host/machine/civil_date.h"
#include "pc/host/machine/machine.h"

namespace {

int64_t LocalNanosOf(int year, int month, int day, int hour, int minute, int second) {
  const int64_t days = CivilDaysFromDate(year, month, day);
  const int64_t seconds = days * 86400 + hour * 3600 + minute * 60 + second;
  return seconds * static_cast<int64_t>(kNanosPerSecond);
}

// The host's local time now, as nanoseconds since 1970-01-01 00:00 local.
int64_t HostLocalNanos() {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  tm local;
  localtime_r(&now.tv_sec, &local);
  return LocalNanosOf(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                      local.tm_min, local.tm_sec) +
         now.tv_nsec;
}

HostClockState& Clock() {
  return TheMachine().clock;
}

uint64_t WallNanos(const HostClockState& clock) {
  return HostMonotonicNanos() - clock.monotonicStart;
}

uint64_t MachineNanos(const HostClockState& clock) {
  // The larger of the two, so that machine time already moved past the wall does not run back when
  // the wall is followed.
  if (clock.followingWall) return std::max(clock.machineNanos, WallNanos(clock));
  return clock.machineNanos;
}

int64_t FloorMod(int64_t value, int64_t divisor) {
  const int64_t r = value % divisor;
  return r < 0 ? r + divisor : r;
}

}  // namespace

void HostClockStart(HostClockState* clock, const HostMachineConfig& config) {
  *clock = HostClockState{};
  // The reset above has to come first: it would wipe the fields set from here on.
  clock->virtualTime = config.virtualTime;
  clock->monotonicStart = HostMonotonicNanos();
  clock->originLocal = config.clockSet ? LocalNanosOf(config.year, config.month, config.day,
                                                      config.hour, config.minute, config.second)
                                       : HostLocalNanos();
}

uint64_t HostMonotonicNanos() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * kNanosPerSecond + static_cast<uint64_t>(now.tv_nsec);
}

bool HostClockIsVirtual() {
  return Clock().virtualTime;
}

uint64_t HostClockNanos() {
  return MachineNanos(Clock());
}

void HostClockMoveTo(uint64_t nanos) {
  HostClockState& clock = Clock();
  // A time already passed is ignored, so the stored machine time never decreases here.
  if (nanos > clock.machineNanos) clock.machineNanos = nanos;
}

uint64_t HostClockWallNanos() {
  HostClockState& clock = Clock();
  // The latest reading is kept for HostClockWallReaching, which can then answer without reading
  // the host's clock.
  clock.wallSeen = std::max(clock.wallSeen, WallNanos(clock));
  return clock.wallSeen;
}

uint64_t HostClockWallReaching(uint64_t nanos) {
  const HostClockState& clock = Clock();
  // A kept reading that has reached `nanos` is enough, though it may be behind the wall by now; a
  // fresh one may still be short of `nanos`.
  return clock.wallSeen >= nanos ? clock.wallSeen : HostClockWallNanos();
}

void HostClockFollowWall() {
  HostClockState& clock = Clock();
  if (!clock.virtualTime) clock.followingWall = true;
}

int64_t HostClockLocalNanos() {
  const HostClockState& clock = Clock();
  // Between PcHostSetClock and PcHostRunClock the date and time stand still, while the tick base
  // below runs on from the same origin.
  if (clock.frozen) return clock.originLocal;
  return HostClockTickBaseNanos();
}

int64_t HostClockTickBaseNanos() {
  const HostClockState& clock = Clock();
  return clock.originLocal + static_cast<int64_t>(MachineNanos(clock) - clock.originMachine);
}

void PcHostSetClock(int year, int month, int day, int hour, int minute, int second) {
  HostClockState& clock = Clock();
  clock.originLocal = LocalNanosOf(year, month, day, hour, minute, second);
  // Both origins are set together: local time is originLocal plus the machine time since
  // originMachine.
  clock.originMachine = MachineNanos(clock);
  clock.frozen = true;
  // The timer's next tick was worked out from the old time of day, so it has to start over.
  TheMachine().timer.Reset();
}

void PcHostRunClock() {
  HostClockState& clock = Clock();
  if (!clock.frozen) return;
  // The time spent frozen is dropped: a clock set to 12:00:00 at machine second 5 and run at
  // second 8 goes on from 12:00:00, and the tick base steps back from 12:00:03, hence the timer's
  // reset.
  clock.originMachine = MachineNanos(clock);
  clock.frozen = false;
  TheMachine().timer.Reset();
}

void PcGetDate(PcDate* date) {
  HostSchedulerNoteClockRead();
  // One reading serves both the date and the day of the week, so the two agree even at midnight.
  const int64_t local = HostClockLocalNanos();
  const int64_t days = HostDayOfLocal(local);
  const CivilDate civil = CivilDateFromDays(days);
  date->year = static_cast<uint16_t>(civil.year);
  date->month = static_cast<uint8_t>(civil.month);
  date->day = static_cast<uint8_t>(civil.day);
  date->dayOfWeek = static_cast<uint8_t>(CivilDayOfWeek(days));
}

void PcGetTime(PcTime* time) {
  HostSchedulerNoteClockRead();
  const uint64_t ofDay =
      static_cast<uint64_t>(FloorMod(HostClockLocalNanos(), static_cast<int64_t>(kNanosPerDay)));
  // Fractions are cut off, not rounded: 45296.789 s into the day gives 4529678, so 78 hundredths
  // and 12:34:56.
  const uint64_t centis = ofDay / (kNanosPerSecond / 100);
  time->hundredths = static_cast<uint8_t>(centis % 100);
  const uint64_t seconds = centis / 100;
  time->second = static_cast<uint8_t>(seconds % 60);
  time->minute = static_cast<uint8_t>(seconds / 60 % 60);
  time->hour = static_cast<uint8_t>(seconds / 3600);
}

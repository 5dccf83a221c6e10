// The machine clock: virtual or real time, and the time of day that runs with it.
#include "pc/host/machine/clock.h"

#include <time.h>

#include <algorithm>

#include "pc/dos_clock.h"
#include "pc/host/machine/civil_date.h"
#include "pc/host/machine/machine_config.h"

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

int64_t FloorMod(int64_t value, int64_t divisor) {
  const int64_t r = value % divisor;
  return r < 0 ? r + divisor : r;
}

}  // namespace

HostClock::HostClock(const HostMachineConfig& config) {
  Start(config);
}

void HostClock::Start(const HostMachineConfig& config) {
  virtualTime_ = config.virtualTime;
  machineNanos_ = 0;
  monotonicStart_ = HostMonotonicNanos();
  followingWall_ = false;
  wallSeen_ = 0;
  originLocal_ = config.clockSet ? LocalNanosOf(config.year, config.month, config.day, config.hour,
                                                config.minute, config.second)
                                 : HostLocalNanos();
  originMachine_ = 0;
  frozen_ = false;
}

uint64_t HostMonotonicNanos() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * kNanosPerSecond + static_cast<uint64_t>(now.tv_nsec);
}

uint64_t HostClock::ReadWall() const {
  return HostMonotonicNanos() - monotonicStart_;
}

uint64_t HostClock::WallNanos() {
  wallSeen_ = std::max(wallSeen_, ReadWall());
  return wallSeen_;
}

uint64_t HostClock::WallReaching(uint64_t nanos) {
  return wallSeen_ >= nanos ? wallSeen_ : WallNanos();
}

uint64_t HostClock::FollowedNanos() const {
  return std::max(machineNanos_, ReadWall());
}

void HostClock::FollowWall() {
  if (!virtualTime_) followingWall_ = true;
}

int64_t HostClock::LocalNanos() const {
  if (frozen_) return originLocal_;
  return TickBaseNanos();
}

int64_t HostClock::TickBaseNanos() const {
  return originLocal_ + static_cast<int64_t>(Nanos() - originMachine_);
}

void HostClock::Set(int year, int month, int day, int hour, int minute, int second) {
  originLocal_ = LocalNanosOf(year, month, day, hour, minute, second);
  originMachine_ = Nanos();
  frozen_ = true;
}

void HostClock::Run() {
  if (!frozen_) return;
  originMachine_ = Nanos();
  frozen_ = false;
}

void HostClock::Date(PcDate* date) const {
  const int64_t days = HostDayOfLocal(LocalNanos());
  const CivilDate civil = CivilDateFromDays(days);
  date->year = static_cast<uint16_t>(civil.year);
  date->month = static_cast<uint8_t>(civil.month);
  date->day = static_cast<uint8_t>(civil.day);
  date->dayOfWeek = static_cast<uint8_t>(CivilDayOfWeek(days));
}

void HostClock::Time(PcTime* time) const {
  const uint64_t ofDay =
      static_cast<uint64_t>(FloorMod(LocalNanos(), static_cast<int64_t>(kNanosPerDay)));
  const uint64_t centis = ofDay / (kNanosPerSecond / 100);
  time->hundredths = static_cast<uint8_t>(centis % 100);
  const uint64_t seconds = centis / 100;
  time->second = static_cast<uint8_t>(seconds % 60);
  time->minute = static_cast<uint8_t>(seconds / 60 % 60);
  time->hour = static_cast<uint8_t>(seconds / 3600);
}

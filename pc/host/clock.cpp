// The machine clock: virtual or real time, and the time of day that runs with it.
#include "host_clock.h"

#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "civil_date.h"
#include "pc/dos_clock.h"

namespace {

struct ClockState {
  bool started = false;
  bool virtualTime = true;
  uint64_t virtualNanos = 0;
  uint64_t monotonicStart = 0;
  // The time of day at machine time `originMachine`.
  int64_t originLocal = 0;
  uint64_t originMachine = 0;
  bool frozen = false;
};

ClockState clockState;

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

// "YYYY-MM-DD HH:MM:SS"; false (and a note on stderr) for anything else.
bool ParseClockSetting(const char* text, int64_t* localNanos) {
  int year, month, day, hour, minute, second;
  char tail;
  if (std::sscanf(text, "%4d-%2d-%2d %2d:%2d:%2d%c", &year, &month, &day, &hour, &minute, &second,
                  &tail) != 6 ||
      month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59 ||
      year < 1 || hour < 0 || minute < 0 || second < 0) {
    std::fprintf(stderr, "PCSIM_CLOCK: \"%s\" is not YYYY-MM-DD HH:MM:SS; host time used\n", text);
    return false;
  }
  *localNanos = LocalNanosOf(year, month, day, hour, minute, second);
  return true;
}

void EnsureStarted() {
  if (clockState.started) return;
  // A test process (no program entry ran) is in virtual time unless told otherwise.
  const char* mode = std::getenv("PCSIM_TIME");
  HostClockStart(mode != nullptr && std::strcmp(mode, "real") == 0);
}

uint64_t MachineNanos() {
  if (clockState.virtualTime) return clockState.virtualNanos;
  return HostMonotonicNanos() - clockState.monotonicStart;
}

int64_t FloorMod(int64_t value, int64_t divisor) {
  const int64_t r = value % divisor;
  return r < 0 ? r + divisor : r;
}

}  // namespace

uint64_t HostMonotonicNanos() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * kNanosPerSecond + static_cast<uint64_t>(now.tv_nsec);
}

void HostClockStart(bool realTime) {
  clockState = ClockState{};
  clockState.started = true;
  clockState.virtualTime = !realTime;
  clockState.monotonicStart = HostMonotonicNanos();
  const char* setting = std::getenv("PCSIM_CLOCK");
  if (setting == nullptr || *setting == '\0' ||
      !ParseClockSetting(setting, &clockState.originLocal))
    clockState.originLocal = HostLocalNanos();
}

bool HostClockIsVirtual() {
  EnsureStarted();
  return clockState.virtualTime;
}

uint64_t HostClockNanos() {
  EnsureStarted();
  return MachineNanos();
}

void HostClockAdvance(uint64_t nanos) {
  EnsureStarted();
  if (clockState.virtualTime) clockState.virtualNanos += nanos;
}

void HostClockWait(uint64_t nanos) {
  EnsureStarted();
  if (clockState.virtualTime) {
    clockState.virtualNanos += nanos;
    return;
  }
  timespec wait;
  wait.tv_sec = static_cast<time_t>(nanos / kNanosPerSecond);
  wait.tv_nsec = static_cast<long>(nanos % kNanosPerSecond);
  while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

int64_t HostClockLocalNanos() {
  EnsureStarted();
  if (clockState.frozen) return clockState.originLocal;
  return clockState.originLocal + static_cast<int64_t>(MachineNanos() - clockState.originMachine);
}

uint64_t HostClockTickBaseNanos() {
  EnsureStarted();
  const int64_t local =
      clockState.originLocal + static_cast<int64_t>(MachineNanos() - clockState.originMachine);
  return static_cast<uint64_t>(FloorMod(local, static_cast<int64_t>(kNanosPerDay)));
}

void PcHostSetClock(int year, int month, int day, int hour, int minute, int second) {
  EnsureStarted();
  clockState.originLocal = LocalNanosOf(year, month, day, hour, minute, second);
  clockState.originMachine = MachineNanos();
  clockState.frozen = true;
}

void PcHostRunClock() {
  EnsureStarted();
  if (!clockState.frozen) return;
  clockState.originMachine = MachineNanos();
  clockState.frozen = false;
}

void PcGetDate(PcDate* date) {
  const int64_t local = HostClockLocalNanos();
  const int64_t perDay = static_cast<int64_t>(kNanosPerDay);
  const int64_t days = (local - FloorMod(local, perDay)) / perDay;
  const CivilDate civil = CivilDateFromDays(days);
  date->year = static_cast<uint16_t>(civil.year);
  date->month = static_cast<uint8_t>(civil.month);
  date->day = static_cast<uint8_t>(civil.day);
  date->dayOfWeek = static_cast<uint8_t>(CivilDayOfWeek(days));
}

void PcGetTime(PcTime* time) {
  const uint64_t ofDay =
      static_cast<uint64_t>(FloorMod(HostClockLocalNanos(), static_cast<int64_t>(kNanosPerDay)));
  const uint64_t centis = ofDay / (kNanosPerSecond / 100);
  time->hundredths = static_cast<uint8_t>(centis % 100);
  const uint64_t seconds = centis / 100;
  time->second = static_cast<uint8_t>(seconds % 60);
  time->minute = static_cast<uint8_t>(seconds / 60 % 60);
  time->hour = static_cast<uint8_t>(seconds / 3600);
}

// The machine clock of the simulated PC and the time of day derived from it.
//
// The machine clock counts nanoseconds since start and moves only when the scheduler moves
// it (a delay, an I/O port access, a read of the tick count, a release of the time slice),
// from device event to device event. In virtual time that is all; in real time the
// scheduler moves it on towards the wall clock (the host's monotonic clock since start),
// never past it. The time of day is a start time (the host's local time, or PCSIM_CLOCK)
// plus the machine time since.
#pragma once

#include <stdint.h>
#include <time.h>

constexpr uint64_t kNanosPerSecond = 1000000000ULL;
constexpr uint64_t kNanosPerMillisecond = 1000000ULL;
constexpr uint64_t kNanosPerDay = 86400ULL * kNanosPerSecond;

// The day (days since 1970-01-01) that local time `localNanos` falls in, before 1970 too.
constexpr int64_t HostDayOfLocal(int64_t localNanos) {
  const int64_t perDay = static_cast<int64_t>(kNanosPerDay);
  return (localNanos >= 0 ? localNanos : localNanos - perDay + 1) / perDay;
}

// The clock's state, part of the machine.
struct HostClockState {
  bool virtualTime = true;
  uint64_t machineNanos = 0;
  uint64_t monotonicStart = 0;
  // Real time after the run: the machine clock reads the wall clock.
  bool followingWall = false;
  // The latest reading of the wall clock.
  uint64_t wallSeen = 0;
  // The time of day at machine time `originMachine`.
  int64_t originLocal = 0;
  uint64_t originMachine = 0;
  bool frozen = false;
};

struct HostMachineConfig;
// Starts the clock from 0: real or virtual time, the time of day from the configuration
// (PCSIM_CLOCK) or else the host's local time.
void HostClockStart(HostClockState* clock, const HostMachineConfig& config);

// Test hooks: the time of day stands still at the given local time until set again (the
// BIOS tick count still follows the machine clock from that time on); PcHostRunClock
// lets the time of day run on from where it stands.
void PcHostSetClock(int year, int month, int day, int hour, int minute, int second);
void PcHostRunClock();

// The host's monotonic clock in nanoseconds: wall-clock time whatever the machine's mode.
uint64_t HostMonotonicNanos();

// `nanos` as a timespec, for the host's sleeps and waits.
inline timespec HostTimespecOf(uint64_t nanos) {
  timespec time;
  time.tv_sec = static_cast<time_t>(nanos / kNanosPerSecond);
  time.tv_nsec = static_cast<long>(nanos % kNanosPerSecond);
  return time;
}

// Nanoseconds of machine time since start.
uint64_t HostClockNanos();

// Moves the clock on to `nanos` (never back). Only the scheduler calls it, so that devices
// and interrupts keep up.
void HostClockMoveTo(uint64_t nanos);

// The wall clock in machine time: nanoseconds of the host's monotonic clock since start.
uint64_t HostClockWallNanos();
// The wall clock, or an earlier reading of it when that already reaches `nanos` (the wall
// clock only moves on): a question "has the wall clock passed `nanos`?" that spares the host
// a reading of its clock while the machine clock lags.
uint64_t HostClockWallReaching(uint64_t nanos);

// Real time, once the program has ended: the machine clock reads the wall clock from now on,
// so that what the ports still hold leaves at its time with nothing left to move the clock.
void HostClockFollowWall();

bool HostClockIsVirtual();

// Nanoseconds since 1970-01-01 00:00 of the simulated local time of day.
int64_t HostClockLocalNanos();

// Nanoseconds since 1970-01-01 00:00 of the time of day that drives the BIOS tick count
// (it runs on even while the time of day stands still).
int64_t HostClockTickBaseNanos();

// The machine clock of the simulated PC and the time of day derived from it.
//
// The machine clock counts nanoseconds since start. In virtual time it moves only when
// the machine says so (a delay, an I/O port access, a read of the tick count, a release
// of the time slice); in real time it follows the host's monotonic clock. The time of day
// is a start time (the host's local time, or PCSIM_CLOCK) plus the machine time since.
#pragma once

#include <stdint.h>

// Test hooks: the time of day stands still at the given local time until set again (the
// BIOS tick count still follows the machine clock from that time on); PcHostRunClock
// lets the time of day run on from where it stands.
void PcHostSetClock(int year, int month, int day, int hour, int minute, int second);
void PcHostRunClock();

// The host's monotonic clock in nanoseconds: wall-clock time whatever the machine's mode.
uint64_t HostMonotonicNanos();

// Nanoseconds of machine time since start.
uint64_t HostClockNanos();

// Moves the machine clock on in virtual time; nothing in real time.
void HostClockAdvance(uint64_t nanos);

// Waits: in real time it sleeps, in virtual time it moves the clock.
void HostClockWait(uint64_t nanos);

bool HostClockIsVirtual();

// Chooses real or virtual time and reads PCSIM_CLOCK; the clock restarts from now.
void HostClockStart(bool realTime);

// Nanoseconds since 1970-01-01 00:00 of the simulated local time of day.
int64_t HostClockLocalNanos();

// Nanoseconds since midnight of the time of day that drives the BIOS tick count.
uint64_t HostClockTickBaseNanos();

constexpr uint64_t kNanosPerSecond = 1000000000ULL;
constexpr uint64_t kNanosPerDay = 86400ULL * kNanosPerSecond;

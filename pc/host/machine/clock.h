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

// The host's monotonic clock in nanoseconds: wall-clock time whatever the machine's mode.
uint64_t HostMonotonicNanos();

// `nanos` as a timespec, for the host's sleeps and waits.
inline timespec HostTimespecOf(uint64_t nanos) {
  timespec time;
  time.tv_sec = static_cast<time_t>(nanos / kNanosPerSecond);
  time.tv_nsec = static_cast<long>(nanos % kNanosPerSecond);
  return time;
}

struct HostMachineConfig;
struct PcDate;
struct PcTime;

// The machine's time as a line reads it: the machine clock, and the wall clock on the same
// scale (nanoseconds of the host's monotonic clock since the machine started).
class HostTimeSource {
 public:
  virtual uint64_t MachineNanos() = 0;
  virtual uint64_t WallNanos() = 0;
  // The wall clock, or an earlier reading of it that already reaches `nanos`.
  virtual uint64_t WallReaching(uint64_t nanos) {
    (void)nanos;
    return WallNanos();
  }

 protected:
  ~HostTimeSource() = default;
};

// The machine clock: machine time since start, and the time of day that runs with it.
class HostClock final : public HostTimeSource {
 public:
  // From 0: real or virtual time, the time of day from the configuration (PCSIM_CLOCK) or
  // else the host's local time.
  explicit HostClock(const HostMachineConfig& config);
  // From 0 again, as at its building: the machine starts when its lines are up.
  void Start(const HostMachineConfig& config);

  // Nanoseconds of machine time since start.
  uint64_t Nanos() const { return followingWall_ ? FollowedNanos() : machineNanos_; }
  uint64_t MachineNanos() override { return Nanos(); }

  // Moves the clock on to `nanos` (never back). Only the scheduler calls it, so that
  // devices and interrupts keep up.
  void MoveTo(uint64_t nanos) {
    if (nanos > machineNanos_) machineNanos_ = nanos;
  }

  // The wall clock in machine time: nanoseconds of the host's monotonic clock since start.
  uint64_t WallNanos() override;
  // The wall clock, or an earlier reading of it when that already reaches `nanos` (the wall
  // clock only moves on): a question "has the wall clock passed `nanos`?" that spares the
  // host a reading of its clock while the machine clock lags.
  uint64_t WallReaching(uint64_t nanos) override;

  // Real time, once the program has ended: the machine clock reads the wall clock from now
  // on, so that what the ports still hold leaves at its time with nothing left to move it.
  void FollowWall();

  bool IsVirtual() const { return virtualTime_; }

  // Nanoseconds since 1970-01-01 00:00 of the simulated local time of day.
  int64_t LocalNanos() const;

  // Nanoseconds since 1970-01-01 00:00 of the time of day that drives the BIOS tick count
  // (it runs on even while the time of day stands still).
  int64_t TickBaseNanos() const;

  // The time of day stands still at the given local time until set again (the tick base
  // follows the machine clock from that time on); Run lets it run on from where it stands.
  void Set(int year, int month, int day, int hour, int minute, int second);
  void Run();

  // The date and the time of day, as DOS gives them.
  void Date(PcDate* date) const;
  void Time(PcTime* time) const;

 private:
  uint64_t FollowedNanos() const;
  uint64_t ReadWall() const;

  bool virtualTime_ = true;
  uint64_t machineNanos_ = 0;
  uint64_t monotonicStart_ = 0;
  bool followingWall_ = false;
  uint64_t wallSeen_ = 0;  // the latest reading of the wall clock
  // The time of day at machine time `originMachine_`.
  int64_t originLocal_ = 0;
  uint64_t originMachine_ = 0;
  bool frozen_ = false;
};

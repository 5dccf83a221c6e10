// The scheduler of the simulated PC: devices that act at times of the machine clock, and
// the one advance-to loop through which every primitive that moves time goes (next device
// event, run the devices to it, deliver interrupts, repeat), so that a handler runs at the
// moment of each event even when time jumps.
#pragma once

#include <stdint.h>

#include <vector>

#include "pc/host/machine/clock.h"
#include "pc/host/machine/device.h"
#include "pc/host/machine/interrupts.h"

// Something outside the machine that can change a line at any moment: a real caller's
// connection. In real time a wait sleeps on its descriptor as well as until the next device
// event, so that input shows at once and a waiting program costs the host nothing.
class HostWaitSource {
 public:
  virtual ~HostWaitSource() = default;
  // The descriptor to wait on (-1 for none): for input when `toRead` is set, for room to
  // write when `toWrite` is.
  virtual int WaitFd(bool* toRead, bool* toWrite) = 0;
  // The wait ended with the descriptor ready.
  virtual void Woken() = 0;
  // The wait ended with the descriptor not ready.
  virtual void Quiet() {}
  // The wall clock (HostClock::WallNanos) at which the source wants a look, whatever the
  // descriptor does; UINT64_MAX for none.
  virtual uint64_t WakeNanos() { return UINT64_MAX; }
};

// Work for the moments the program waits (the console's output shows then).
class HostIdleHook {
 public:
  virtual ~HostIdleHook() = default;
  virtual void Idle() = 0;
};

// In real time with interrupts on, how far one step of the program (a port access, a tick
// read, a release) may move a clock that lags the wall clock: a fifth of a frame at
// 115200 bps, so that a polling program still sees each byte of a burst.
constexpr uint64_t kHostCatchUpStepNanos = 20 * 1000;

// The scheduler's part of the machine: it moves `clock` and delivers `interrupts`' requests
// after each event. `timer`, the BIOS's tick, is its first device: a wait on the tick
// alone is no device event that could end a deadlock.
class HostScheduler {
 public:
  HostScheduler(HostClock& clock, HostInterrupts& interrupts, HostTimedDevice& timer);
  HostScheduler(const HostScheduler&) = delete;
  HostScheduler& operator=(const HostScheduler&) = delete;

  void Add(HostTimedDevice* device);
  void Remove(HostTimedDevice* device);
  void AddWaitSource(HostWaitSource* source);
  void RemoveWaitSource(HostWaitSource* source);
  void AddIdleHook(HostIdleHook* hook);

  // The machine time of the earliest device event; UINT64_MAX for none.
  uint64_t NextEventNanos() const;

  // Moves time on by `nanos`, the clock going from event to event with interrupts
  // delivered at each. In real time it goes towards the wall clock, never past it, by at
  // most kHostCatchUpStepNanos (or `nanos`, if more) while interrupts are on and by
  // `nanos` only while they are off.
  void Advance(uint64_t nanos);

  // A wait of `nanos` (PcDelay): virtual time moves at once, real time sleeps from event
  // to event (a clock lagging the wall clock, with interrupts off, moves without sleeping).
  void Wait(uint64_t nanos);

  // The program gives its time slice away: in virtual time the machine moves on to its
  // next device event (or, while the program watches the clock, the next timer tick); in
  // real time the host sleeps until the next device event or until a connection has input.
  void ReleaseTimeSlice();

  // The program looked at the clock (tick count, date, time): a wait for time to pass is
  // then no deadlock.
  void NoteClockRead() {
    idleReleases_ = 0;
    waitedPort_ = -1;
  }
  // The program read `port`: a deadlock message names the port it waited on.
  void NotePortRead(uint16_t port) { waitedPort_ = port; }

 private:
  void RunDevicesTo(uint64_t nanos);
  void AdvanceTo(uint64_t target);
  void SleepUntil(uint64_t until);
  uint64_t WallTime() const;
  uint64_t UpToTheWall(uint64_t nanos) const;
  uint64_t RealTarget(uint64_t nanos) const;
  uint64_t NextDeviceEvent() const;
  [[noreturn]] void Deadlock() const;

  HostClock& clock_;
  HostInterrupts& interrupts_;
  HostTimedDevice& timer_;
  std::vector<HostTimedDevice*> devices_;
  std::vector<HostIdleHook*> idleHooks_;
  std::vector<HostWaitSource*> waitSources_;
  // Releases of the time slice in a row with no device event and no look at the clock.
  uint32_t idleReleases_ = 0;
  // The last port read since the program last looked at the clock: what it waits on.
  int waitedPort_ = -1;
};

// The scheduler of the simulated PC: devices that act at times of the machine clock, and
// the one advance-to loop through which every primitive that moves time goes (next device
// event, run the devices to it, deliver interrupts, repeat), so that a handler runs at the
// moment of each event even when time jumps.
#pragma once

#include <stdint.h>

#include <vector>

#include "pc/host/machine/device.h"

void HostAddTimedDevice(HostTimedDevice* device);
void HostRemoveTimedDevice(HostTimedDevice* device);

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
  // The wall clock (HostClockWallNanos) at which the source wants a look, whatever the
  // descriptor does; UINT64_MAX for none.
  virtual uint64_t WakeNanos() { return UINT64_MAX; }
};
void HostAddWaitSource(HostWaitSource* source);
void HostRemoveWaitSource(HostWaitSource* source);

// Work for the moments the program waits (the console's output shows then).
using HostIdleHook = void (*)();
void HostAddIdleHook(HostIdleHook hook);

// The machine time of the earliest device event; UINT64_MAX for none.
uint64_t HostNextEventNanos();

// In real time with interrupts on, how far one step of the program (a port access, a tick
// read, a release) may move a clock that lags the wall clock: a fifth of a frame at
// 115200 bps, so that a polling program still sees each byte of a burst.
constexpr uint64_t kHostCatchUpStepNanos = 20 * 1000;

// Moves time on by `nanos`, the clock going from event to event with interrupts delivered
// at each. In real time it goes towards the wall clock, never past it, by at most
// kHostCatchUpStepNanos (or `nanos`, if more) while interrupts are on and by `nanos` only
// while they are off.
void HostAdvance(uint64_t nanos);

// A wait of `nanos` (PcDelay): virtual time moves at once, real time sleeps from event to
// event (a clock lagging the wall clock, with interrupts off, moves without sleeping).
void HostWait(uint64_t nanos);

// The program looked at the clock (tick count, date, time): a wait for time to pass is then
// no deadlock.
void HostSchedulerNoteClockRead();
// The program read `port`: a deadlock message names the port it waited on.
void HostSchedulerNotePortRead(uint16_t port);

// The scheduler's part of the machine.
struct HostScheduler {
  std::vector<HostTimedDevice*> devices;
  std::vector<HostIdleHook> idleHooks;
  std::vector<HostWaitSource*> waitSources;
  // Releases of the time slice in a row with no device event and no look at the clock.
  uint32_t idleReleases = 0;
  // The last port read since the program last looked at the clock: what it waits on.
  int waitedPort = -1;
};

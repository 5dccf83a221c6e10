// The advance-to loop, waits, the release of the time slice and the detection of a wait
// that could never end.
#include "pc/host/machine/scheduler.h"

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cerrno>

#include "pc/host/machine/clock.h"
#include "pc/host/machine/interrupts.h"
#include "pc/host/machine/machine.h"
#include "pc/host/machine/message.h"

namespace {

// So many releases in a row without a device event or a look at the clock (each one moves
// on to the next timer tick, so about a minute of machine time) end a virtual-time run.
constexpr uint32_t kReleasesBeforeDeadlock = 1000;
// The longest sleep of a real-time wait: the timer's tick comes sooner on a running machine.
constexpr uint64_t kLongestNapNanos = 100 * kNanosPerMillisecond;
// How far past the next event a real-time release sleeps: the events due meanwhile then come
// one by one at the releases that follow, as for a clock that lags, so that a line wakes the
// host about once a millisecond or once a byte, not once an event.
constexpr uint64_t kReleaseLateNanos = kNanosPerMillisecond;
// A device that keeps its event at the same time after running to it.
constexpr int kStuckRounds = 1000;

HostScheduler& Scheduler() {
  return TheMachine().scheduler;
}

uint64_t NextOf(const std::vector<HostTimedDevice*>& devices) {
  uint64_t next = UINT64_MAX;
  for (HostTimedDevice* device : devices) next = std::min(next, device->NextEventNanos());
  return next;
}

void RunDevicesTo(uint64_t nanos) {
  // By index: a device may add or remove devices while it runs.
  std::vector<HostTimedDevice*>& devices = Scheduler().devices;
  for (size_t i = 0; i < devices.size(); ++i)
    if (devices[i]->NextEventNanos() <= nanos) devices[i]->RunUntil(nanos);
}

// Runs every event up to machine time `target` in order, delivering interrupts after
// each; in virtual time the clock then stands at `target`.
void AdvanceTo(uint64_t target) {
  int rounds = 0;
  uint64_t last = UINT64_MAX;
  for (;;) {
    const uint64_t next = HostNextEventNanos();
    if (next > target) break;
    HostClockMoveTo(next);
    const uint64_t now = HostClockNanos();
    rounds = now == last ? rounds + 1 : 0;
    last = now;
    if (rounds > kStuckRounds)
      HostFatal("a simulated device keeps its next event at %llu ns", (unsigned long long)now);
    RunDevicesTo(now);
    HostDeliverInterrupts();
  }
  HostClockMoveTo(target);
  HostDeliverInterrupts();
}

// Real time: sleeps until the wall clock reaches machine time `until`, until a connection has
// input (or room for what it holds) or until one wants a look, whichever comes first.
void SleepUntil(uint64_t until) {
  std::vector<HostWaitSource*>& sources = Scheduler().waitSources;
  for (HostWaitSource* source : sources) until = std::min(until, source->WakeNanos());
  const uint64_t now = HostClockWallNanos();
  if (until <= now) return;
  const timespec wait = HostTimespecOf(std::min(until - now, kLongestNapNanos));
  std::vector<pollfd> fds(sources.size(), pollfd{-1, 0, 0});
  for (size_t i = 0; i < sources.size(); ++i) {
    bool toRead = false, toWrite = false;
    const int fd = sources[i]->WaitFd(&toRead, &toWrite);
    fds[i].events = static_cast<short>((toRead ? POLLIN : 0) | (toWrite ? POLLOUT : 0));
    fds[i].fd = fds[i].events != 0 ? fd : -1;  // -1 is left out by ppoll
  }
  // An interrupted wait is over early; the caller looks at the clock again.
  const int ready = ppoll(fds.data(), fds.size(), &wait, nullptr);
  if (ready < 0) return;
  for (size_t i = 0; i < sources.size(); ++i) {
    if (fds[i].revents != 0)
      sources[i]->Woken();
    else if (fds[i].fd >= 0)
      sources[i]->Quiet();
  }
}

// Real time: the wall clock, where the machine clock catches up to.
uint64_t WallTime() {
  return std::max(HostClockNanos(), HostClockWallNanos());
}

// Real time: `nanos`, or the wall clock if that comes first.
uint64_t UpToTheWall(uint64_t nanos) {
  return std::min(nanos, std::max(HostClockNanos(), HostClockWallReaching(nanos)));
}

bool InterruptsOn() {
  return TheMachine().interrupts.interruptsOn;
}

// Real time: where a step of the program that costs `nanos` takes the machine clock: on
// towards the wall clock, but never by more than the step (with interrupts on, at least
// kHostCatchUpStepNanos). After the host has been busy or descheduled the clock lags; it
// then catches up a step at a time, so that the program, polling or interrupt-driven, sees
// the bytes due meanwhile one by one as a PC's program would, not all at once in a UART it
// had no chance to empty. With interrupts off, as in a handler, the program's own cost is
// all that passes: on a PC such code runs for microseconds.
uint64_t RealTarget(uint64_t nanos) {
  const uint64_t step = InterruptsOn() ? std::max(nanos, kHostCatchUpStepNanos) : nanos;
  return UpToTheWall(HostClockNanos() + step);
}

// Machine time of the next event of a device other than the BIOS timer.
uint64_t NextDeviceEvent() {
  HostMachine& machine = TheMachine();
  uint64_t next = UINT64_MAX;
  for (HostTimedDevice* device : machine.scheduler.devices)
    if (device != &machine.timer) next = std::min(next, device->NextEventNanos());
  return next;
}

[[noreturn]] void Deadlock() {
  const HostScheduler& scheduler = Scheduler();
  const uint64_t now = HostClockNanos();
  const unsigned long long seconds = now / kNanosPerSecond;
  const unsigned long micros = static_cast<unsigned long>(now % kNanosPerSecond / 1000);
  if (scheduler.waitedPort >= 0)
    HostFatal(
        "deadlock at %llu.%06lu s of machine time: the program waits on port %03Xh, "
        "and no device event is left that could change it",
        seconds, micros, scheduler.waitedPort);
  HostFatal(
      "deadlock at %llu.%06lu s of machine time: the program releases its time slice "
      "without reading a port or the clock, and no device event is left",
      seconds, micros);
}

}  // namespace

void HostAddTimedDevice(HostTimedDevice* device) {
  Scheduler().devices.push_back(device);
}

void HostRemoveTimedDevice(HostTimedDevice* device) {
  std::vector<HostTimedDevice*>& devices = Scheduler().devices;
  devices.erase(std::remove(devices.begin(), devices.end(), device), devices.end());
}

void HostAddWaitSource(HostWaitSource* source) {
  Scheduler().waitSources.push_back(source);
}

void HostRemoveWaitSource(HostWaitSource* source) {
  std::vector<HostWaitSource*>& sources = Scheduler().waitSources;
  sources.erase(std::remove(sources.begin(), sources.end(), source), sources.end());
}

void HostAddIdleHook(HostIdleHook hook) {
  Scheduler().idleHooks.push_back(hook);
}

uint64_t HostNextEventNanos() {
  return NextOf(Scheduler().devices);
}

void HostAdvance(uint64_t nanos) {
  AdvanceTo(HostClockIsVirtual() ? HostClockNanos() + nanos : RealTarget(nanos));
}

// In real time the wait starts at the wall clock while interrupts are on (the program is
// not polling meanwhile: each handler runs at its event) and at the machine clock while
// they are off (a clock that lags the wall clock then lets the wait pass without
// sleeping); it sleeps from event to event until the wall clock reaches its end.
void HostWait(uint64_t nanos) {
  if (HostClockIsVirtual()) {
    AdvanceTo(HostClockNanos() + nanos);
    return;
  }
  AdvanceTo(InterruptsOn() ? WallTime() : HostClockNanos());
  const uint64_t end = HostClockNanos() + nanos;
  while (HostClockNanos() < end) {
    SleepUntil(std::min(HostNextEventNanos(), end));
    AdvanceTo(std::min(WallTime(), end));
  }
}

void HostSchedulerNoteClockRead() {
  HostScheduler& scheduler = Scheduler();
  scheduler.idleReleases = 0;
  scheduler.waitedPort = -1;
}

void HostSchedulerNotePortRead(uint16_t port) {
  Scheduler().waitedPort = port;
}

// In virtual time the machine moves on to its next device event (or, while the program
// watches the clock, the next timer tick), so that waiting loops make progress; in real
// time the host sleeps until the next device event or until a connection has input.
void PcReleaseTimeSlice() {
  HostScheduler& scheduler = Scheduler();
  for (size_t i = 0; i < scheduler.idleHooks.size(); ++i) scheduler.idleHooks[i]();
  if (!HostClockIsVirtual()) {
    // The release is a wait for the next event, not past it: a clock that lags the wall
    // clock moves on by one event (or one step) per release, without sleeping; one that
    // does not sleeps until kReleaseLateNanos past the event and then lags. The next
    // event is asked for again after the sleep: input that woke it is the next event then,
    // and a byte it brings completes only at a later release.
    const uint64_t next = HostNextEventNanos();
    if (HostClockWallReaching(next) < next) SleepUntil(next + kReleaseLateNanos);
    AdvanceTo(UpToTheWall(std::max(HostNextEventNanos(), RealTarget(0))));
    return;
  }
  const uint64_t device = NextDeviceEvent();
  if (device != UINT64_MAX) {
    scheduler.idleReleases = 0;
    AdvanceTo(std::max(device, HostClockNanos()));
    return;
  }
  // A program's own timer handler, or its hook on the tick, is a wait on time as well.
  if (PcGetVector(kHostTimerVector) != HostBiosVector(kHostTimerVector) ||
      PcGetVector(kHostUserTickVector) != HostBiosVector(kHostUserTickVector))
    scheduler.idleReleases = 0;
  if (++scheduler.idleReleases > kReleasesBeforeDeadlock) Deadlock();
  AdvanceTo(std::max(HostNextEventNanos(), HostClockNanos()));
}

// The advance-to loop, waits, the release of the time slice and the detection of a wait
// that could never end.
#include "pc/host/machine/scheduler.h"

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cerrno>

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

}  // namespace

HostScheduler::HostScheduler(HostClock& clock, HostInterrupts& interrupts, HostTimedDevice& timer)
    : clock_(clock), interrupts_(interrupts), timer_(timer) {
  devices_.push_back(&timer);
}

void HostScheduler::RunDevicesTo(uint64_t nanos) {
  // By index: a device may add or remove devices while it runs.
  for (size_t i = 0; i < devices_.size(); ++i)
    if (devices_[i]->NextEventNanos() <= nanos) devices_[i]->RunUntil(nanos);
}

// Runs every event up to machine time `target` in order, delivering interrupts after
// each; in virtual time the clock then stands at `target`.
void HostScheduler::AdvanceTo(uint64_t target) {
  int rounds = 0;
  uint64_t last = UINT64_MAX;
  for (;;) {
    const uint64_t next = NextEventNanos();
    if (next > target) break;
    clock_.MoveTo(next);
    const uint64_t now = clock_.Nanos();
    rounds = now == last ? rounds + 1 : 0;
    last = now;
    if (rounds > kStuckRounds)
      HostFatal("a simulated device keeps its next event at %llu ns", (unsigned long long)now);
    RunDevicesTo(now);
    interrupts_.Deliver();
  }
  clock_.MoveTo(target);
  interrupts_.Deliver();
}

// Real time: sleeps until the wall clock reaches machine time `until`, until a connection has
// input (or room for what it holds) or until one wants a look, whichever comes first.
void HostScheduler::SleepUntil(uint64_t until) {
  std::vector<HostWaitSource*>& sources = waitSources_;
  for (HostWaitSource* source : sources) until = std::min(until, source->WakeNanos());
  const uint64_t now = clock_.WallNanos();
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
uint64_t HostScheduler::WallTime() const {
  return std::max(clock_.Nanos(), clock_.WallNanos());
}

// Real time: `nanos`, or the wall clock if that comes first.
uint64_t HostScheduler::UpToTheWall(uint64_t nanos) const {
  return std::min(nanos, std::max(clock_.Nanos(), clock_.WallReaching(nanos)));
}

// Real time: where a step of the program that costs `nanos` takes the machine clock: on
// towards the wall clock, but never by more than the step (with interrupts on, at least
// kHostCatchUpStepNanos). After the host has been busy or descheduled the clock lags; it
// then catches up a step at a time, so that the program, polling or interrupt-driven, sees
// the bytes due meanwhile one by one as a PC's program would, not all at once in a UART it
// had no chance to empty. With interrupts off, as in a handler, the program's own cost is
// all that passes: on a PC such code runs for microseconds.
uint64_t HostScheduler::RealTarget(uint64_t nanos) const {
  const uint64_t step = interrupts_.On() ? std::max(nanos, kHostCatchUpStepNanos) : nanos;
  return UpToTheWall(clock_.Nanos() + step);
}

// Machine time of the next event of a device other than the BIOS timer.
uint64_t HostScheduler::NextDeviceEvent() const {
  uint64_t next = UINT64_MAX;
  for (HostTimedDevice* device : devices_)
    if (device != &timer_) next = std::min(next, device->NextEventNanos());
  return next;
}

void HostScheduler::Deadlock() const {
  const uint64_t now = clock_.Nanos();
  const unsigned long long seconds = now / kNanosPerSecond;
  const unsigned long micros = static_cast<unsigned long>(now % kNanosPerSecond / 1000);
  if (waitedPort_ >= 0)
    HostFatal(
        "deadlock at %llu.%06lu s of machine time: the program waits on port %03Xh, "
        "and no device event is left that could change it",
        seconds, micros, waitedPort_);
  HostFatal(
      "deadlock at %llu.%06lu s of machine time: the program releases its time slice "
      "without reading a port or the clock, and no device event is left",
      seconds, micros);
}

void HostScheduler::Add(HostTimedDevice* device) {
  devices_.push_back(device);
}

void HostScheduler::Remove(HostTimedDevice* device) {
  devices_.erase(std::remove(devices_.begin(), devices_.end(), device), devices_.end());
}

void HostScheduler::AddWaitSource(HostWaitSource* source) {
  waitSources_.push_back(source);
}

void HostScheduler::RemoveWaitSource(HostWaitSource* source) {
  waitSources_.erase(std::remove(waitSources_.begin(), waitSources_.end(), source),
                     waitSources_.end());
}

void HostScheduler::AddIdleHook(HostIdleHook* hook) {
  idleHooks_.push_back(hook);
}

uint64_t HostScheduler::NextEventNanos() const {
  uint64_t next = UINT64_MAX;
  for (HostTimedDevice* device : devices_) next = std::min(next, device->NextEventNanos());
  return next;
}

void HostScheduler::Advance(uint64_t nanos) {
  AdvanceTo(clock_.IsVirtual() ? clock_.Nanos() + nanos : RealTarget(nanos));
}

// In real time the wait starts at the wall clock while interrupts are on (the program is
// not polling meanwhile: each handler runs at its event) and at the machine clock while
// they are off (a clock that lags the wall clock then lets the wait pass without
// sleeping); it sleeps from event to event until the wall clock reaches its end.
void HostScheduler::Wait(uint64_t nanos) {
  if (clock_.IsVirtual()) {
    AdvanceTo(clock_.Nanos() + nanos);
    return;
  }
  AdvanceTo(interrupts_.On() ? WallTime() : clock_.Nanos());
  const uint64_t end = clock_.Nanos() + nanos;
  while (clock_.Nanos() < end) {
    SleepUntil(std::min(NextEventNanos(), end));
    AdvanceTo(std::min(WallTime(), end));
  }
}

void HostScheduler::ReleaseTimeSlice() {
  for (size_t i = 0; i < idleHooks_.size(); ++i) idleHooks_[i]->Idle();
  if (!clock_.IsVirtual()) {
    // The release is a wait for the next event, not past it: a clock that lags the wall
    // clock moves on by one event (or one step) per release, without sleeping; one that
    // does not sleeps until kReleaseLateNanos past the event and then lags. The next
    // event is asked for again after the sleep: input that woke it is the next event then,
    // and a byte it brings completes only at a later release.
    const uint64_t next = NextEventNanos();
    if (clock_.WallReaching(next) < next) SleepUntil(next + kReleaseLateNanos);
    AdvanceTo(UpToTheWall(std::max(NextEventNanos(), RealTarget(0))));
    return;
  }
  const uint64_t device = NextDeviceEvent();
  if (device != UINT64_MAX) {
    idleReleases_ = 0;
    AdvanceTo(std::max(device, clock_.Nanos()));
    return;
  }
  // A program's own timer handler, or its hook on the tick, is a wait on time as well.
  if (interrupts_.Vector(kHostTimerVector) != HostBiosVector(kHostTimerVector) ||
      interrupts_.Vector(kHostUserTickVector) != HostBiosVector(kHostUserTickVector))
    idleReleases_ = 0;
  if (++idleReleases_ > kReleasesBeforeDeadlock) Deadlock();
  AdvanceTo(std::max(NextEventNanos(), clock_.Nanos()));
}

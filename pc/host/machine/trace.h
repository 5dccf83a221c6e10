// The trace channel (PCSIM_TRACE=<file>): one line "<nanoseconds> <event>" for each misuse
// of a simulated device, the events those of machine/trace_events.h, kept in an event log
// (machine/event_log.h). Off by default; an event then costs the test of a descriptor.
#pragma once

#include <string>

#include "pc/host/machine/clock.h"
#include "pc/host/machine/event_log.h"
#include "pc/host/machine/trace_events.h"

class HostTrace {
 public:
  // Lines are dated by `clock`.
  explicit HostTrace(const HostClock& clock) : clock_(clock) {}
  HostTrace(const HostTrace&) = delete;
  HostTrace& operator=(const HostTrace&) = delete;

  // Opens `path` for the trace without waiting for a reader (a pipe that nobody reads is
  // an error, not a hang); false when it cannot be written.
  bool Open(const std::string& path);
  // Writes out what the trace holds and closes its file.
  void Close() { log_.Close(); }

  // The file's descriptor, -1 while the trace is off.
  int FileDescriptor() const { return log_.FileDescriptor(); }

  // Writes event `Id`'s line with `arguments`.
  template <HostTraceId Id, typename... Arguments>
  void Event(Arguments... arguments) {
    constexpr char kinds[] = {HostTraceKindOf<Arguments>()..., '\0'};
    static_assert(HostTraceFormatTakes(HostTraceEntryOf(Id).format, kinds),
                  "the arguments do not fit the event's format");
    if (log_.FileDescriptor() >= 0) Write(HostTraceEntryOf(Id).format, arguments...);
  }

 private:
  void Write(const char* format, ...) __attribute__((format(printf, 2, 3)));

  const HostClock& clock_;
  HostEventLog log_;
};

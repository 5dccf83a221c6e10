// The capture of a serial line (PCSIM_CAPTURE<n>=<file>): one event a line,
// `<nanoseconds> <event>`:
//   tx <hh>                 a byte put on the line, when its last stop bit ends
//   dtr 0|1, rts 0|1        the levels at start (time 0) and at every change
//   line <baud> <format>    the settings at start and at every change: line 38400 8N1
// The lines are buffered and written out whole whatever way the process ends (its exit, a
// fatal end, a fault, a signal from outside: machine/event_log.h). A write that fails (a
// full disk) ends the capture there, with a message on standard error; the run goes on.
#pragma once

#include <stdint.h>

#include <string>

#include "pc/host/lines/serial_line.h"
#include "pc/host/machine/event_log.h"

class HostLineCapture final : public HostLineSink {
 public:
  HostLineCapture() = default;
  ~HostLineCapture() override = default;
  HostLineCapture(const HostLineCapture&) = delete;
  HostLineCapture& operator=(const HostLineCapture&) = delete;

  // Creates (or empties) the file; false with the reason in `error`.
  bool Open(const std::string& path, std::string* error);
  // True when `fd` is open on the same regular file as this capture (two writers of one
  // file would write over each other's lines).
  bool SameFileAs(int fd) const;
  int FileDescriptor() const { return log_.FileDescriptor(); }
  // Writes the lines held so far (for a reader while the run goes on).
  void Flush() { log_.Flush(); }

  void LineTransmit(uint64_t nanos, uint8_t byte) override;
  void LineControl(uint64_t nanos, bool dtr, bool rts) override;
  void LineSettings(uint64_t nanos, const HostLineSettings& settings) override;

 private:
  void WriteEvent(uint64_t nanos, const char* format, ...) __attribute__((format(printf, 3, 4)));

  HostEventLog log_;
  bool started_ = false;
  bool dtr_ = false, rts_ = false;
};

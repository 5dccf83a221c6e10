// The capture of a serial line (PCSIM_CAPTURE<n>=<file>): one event a line,
// `<nanoseconds> <event>`:
//   tx <hh>                 a byte put on the line, when its last stop bit ends
//   dtr 0|1, rts 0|1        the levels at start (time 0) and at every change
//   line <baud> <format>    the settings at start and at every change: line 38400 8N1
// Each line is written to the file as it happens, so the file is complete whatever way
// the process ends. A write that fails (a full disk) ends the capture there, with a
// message on standard error; the run goes on.
#pragma once

#include <stdint.h>

#include <string>

#include "pc/host/lines/serial_line.h"

class HostLineCapture final : public HostLineSink {
 public:
  HostLineCapture() = default;
  ~HostLineCapture() override;
  HostLineCapture(const HostLineCapture&) = delete;
  HostLineCapture& operator=(const HostLineCapture&) = delete;

  // Creates (or empties) the file; false with the reason in `error`.
  bool Open(const std::string& path, std::string* error);
  // True when `fd` is open on the same regular file as this capture (two writers of one
  // file would write over each other's lines).
  bool SameFileAs(int fd) const;
  int FileDescriptor() const { return fd_; }

  void LineTransmit(uint64_t nanos, uint8_t byte) override;
  void LineControl(uint64_t nanos, bool dtr, bool rts) override;
  void LineSettings(uint64_t nanos, const HostLineSettings& settings) override;

 private:
  void WriteEvent(uint64_t nanos, const char* format, ...) __attribute__((format(printf, 3, 4)));

  int fd_ = -1;
  std::string path_;
  bool failed_ = false;  // a write failed: said once on standard error
  bool started_ = false;
  bool dtr_ = false, rts_ = false;
};

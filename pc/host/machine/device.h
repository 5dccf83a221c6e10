// What a simulated device is to the machine: a device on the I/O bus, one that acts at
// times of the machine clock, and an interrupt request line that it drives.
#pragma once

#include <stdint.h>

// A device on the I/O bus; `offset` counts from the base of its mapped range. Read and
// Write only decode; the behaviour lives in the device's own helpers.
class HostPortDevice {
 public:
  virtual ~HostPortDevice() = default;
  virtual uint8_t Read(uint16_t offset) = 0;
  virtual void Write(uint16_t offset, uint8_t value) = 0;
};

// A device whose state changes with the machine clock (bytes leaving and arriving). The
// scheduler runs each device to the time of its next event, then delivers interrupts, so a
// handler runs at the moment of each event.
class HostTimedDevice {
 public:
  virtual ~HostTimedDevice() = default;
  // Machine time of its next change; UINT64_MAX when none is due.
  virtual uint64_t NextEventNanos() = 0;
  // Brings the device up to machine time `nanos` (never later than its next event).
  virtual void RunUntil(uint64_t nanos) = 0;
};

// An interrupt request line into the 8259 pair. The controllers are edge-triggered: a
// request is latched on a rising edge; lowering the line withdraws nothing already latched.
class HostIrqLine {
 public:
  virtual ~HostIrqLine() = default;
  virtual void SetLevel(bool high) = 0;
};

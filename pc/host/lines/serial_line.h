// What a serial port of the simulated PC is connected to: the caller's side of the line.
//
// The port (a UART, or a resident driver working its own buffers) tells the line what it
// puts out: each byte when its last stop bit ends, its DTR and RTS levels, its line
// settings. The line tells the port what the caller presents: the modem lines DCD, DSR, CTS
// and RI, and the bytes the caller has ready to send. The port takes those bytes one frame
// after another at its own rate; a line honours the port's RTS by holding its bytes back
// while RTS is low, as a modem with RTS/CTS flow control does.
#pragma once

#include <stdint.h>

#include <string>

// The caller side's modem lines as the port sees them.
namespace HostModemLine {
constexpr uint8_t Dcd = 0x01;
constexpr uint8_t Dsr = 0x02;
constexpr uint8_t Cts = 0x04;
constexpr uint8_t Ri = 0x08;
}  // namespace HostModemLine

// A port's line settings: `line 38400 8N1` in a capture.
struct HostLineSettings {
  uint32_t baud = 0;
  uint8_t dataBits = 8;
  char parity = 'N';         // N, O, E, M (mark) or S (space)
  uint8_t stopHalfBits = 2;  // 2 = one stop bit, 3 = one and a half, 4 = two
};

inline bool operator==(const HostLineSettings& a, const HostLineSettings& b) {
  return a.baud == b.baud && a.dataBits == b.dataBits && a.parity == b.parity &&
         a.stopHalfBits == b.stopHalfBits;
}

// "38400 8N1": the rate, the data bits, the parity letter and the stop bits (1, 1.5 or 2).
std::string HostLineSettingsText(const HostLineSettings& settings);

// What the port puts out, in machine time (nanoseconds since start). A capture is one.
class HostLineSink {
 public:
  virtual ~HostLineSink() = default;
  // A byte whose last stop bit has just ended.
  virtual void LineTransmit(uint64_t nanos, uint8_t byte) = 0;
  // DTR and RTS as the caller sees them (at start, and after a change of either).
  virtual void LineControl(uint64_t nanos, bool dtr, bool rts) = 0;
  // The settings the port sends and receives with (at start, and after a change).
  virtual void LineSettings(uint64_t nanos, const HostLineSettings& settings) = 0;
};

// The caller's side of a line. The port asks NextChangeNanos, brings the line up to that
// time with Advance, then reads the modem lines and takes a ready byte when its receiver
// is free.
class HostSerialLine : public HostLineSink {
 public:
  // Machine time of the next change on the caller's side (a modem line, bytes becoming
  // ready); UINT64_MAX when none is due.
  virtual uint64_t NextChangeNanos() = 0;
  // Applies every change due at or before `nanos`.
  virtual void Advance(uint64_t nanos) = 0;
  // HostModemLine bits of the lines that are on.
  virtual uint8_t ModemLines() = 0;
  // Takes the next byte the caller has ready; false when there is none or the caller holds
  // its bytes back (the port's RTS is low).
  virtual bool TakeByte(uint8_t* byte) = 0;
};

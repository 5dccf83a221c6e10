// A terminal that carries a serial line (PCSIM_LINE<n>=device:<path>, or an fd:<n> that is a
// terminal): raw bytes while the line uses it, its own settings back at the end.
#pragma once

#include <stdint.h>
#include <termios.h>

// A speed termios has, with its rate in bits per second.
struct HostTerminalSpeed {
  uint32_t rate;
  speed_t speed;
};

// The terminal speed nearest to `rate` by ratio (a timing error is relative); rates beyond
// the speeds termios has take its slowest or fastest.
const HostTerminalSpeed& HostNearestTerminalSpeed(uint32_t rate);

class HostRawTerminal {
 public:
  // Sets `fd` to raw bytes both ways: no echo, no line editing, no translation of line ends,
  // no XON/XOFF, 8 data bits. When `portWorksModemLines` (a device whose modem lines the port
  // reads and sets) also no RTS/CTS flow control of the terminal's own (the port works them
  // itself), carrier from the line (no CLOCAL) and no hang-up at the last close (HUPCL off);
  // otherwise (a terminal the board handed over) those stay as the board set them. Its own
  // settings are kept for Restore and for a signal that ends the run. False (errno says why)
  // when it is no terminal or refuses.
  bool Enter(int fd, bool portWorksModemLines);
  bool Entered() const { return fd_ >= 0; }
  // At the end: what the terminal still holds goes out first, for no longer than that takes
  // at its rate and a second more (the rest is discarded), or is discarded at once when
  // `discard` (the caller is gone); then its own settings come back, with the hang-up at
  // the last close off when `keepCallUp` (the line is closed next and the call stays up).
  void Restore(bool discard, bool keepCallUp);

 private:
  void DrainOutput();

  int fd_ = -1;
  termios original_ = {};
  int undoSlot_ = -1;  // the settings a terminating signal puts back
};

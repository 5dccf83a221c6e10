// A serial device's termios from a port's line settings (PCSIM_LINE<n>=device:<path>).
#pragma once

#include <stdint.h>
#include <termios.h>

#include "pc/host/lines/serial_line.h"

// Sets `device` to the port's rate and framing: the speed termios has nearest to the rate
// (by ratio), the data bits, the parity (mark and space as stick parity) and the stop bits
// (one and a half and two both as CSTOPB, as the UART's one LCR bit). The rest of `device`
// is kept. Returns the rate set.
uint32_t HostDeviceSetLine(const HostLineSettings& settings, termios* device);

// The HostModemLine bits of a device's TIOCMGET answer: carrier, DSR, CTS and ring.
uint8_t HostDeviceModemLines(int tiocmBits);

// The UART probes and the FIFO step: whether a UART answers at an address, which of the
// family it is, and its receive FIFO's state and trigger level.
#pragma once

#include <stdint.h>

// UartProbeType's results.
namespace UartType {
constexpr uint8_t None = 0;
constexpr uint8_t U8250B = 1;
constexpr uint8_t U16450 = 2;  // also the 8250A
constexpr uint8_t U16550 = 3;
constexpr uint8_t U16550A = 4;
}  // namespace UartType

// The receive trigger levels that UartSetFifo tells apart.
namespace FifoTrigger {
constexpr uint8_t Level4 = 4;
constexpr uint8_t Level8 = 8;
constexpr uint8_t Level14 = 14;
}  // namespace FifoTrigger

// Registers that read as a UART's and an IER that holds a 0 written to it.
bool UartPresent(uint16_t base);
// IIR's FIFO bits (a value read from it) say that a working FIFO is on.
bool UartFifoWorking(uint8_t iir);
// Which of the family answers at `base` (UartType); with `checkPresence`, None when
// UartPresent says no UART is there.
uint8_t UartProbeType(uint16_t base, bool checkPresence);
bool UartFifoEnabled(uint16_t base);
void UartSetFifo(uint16_t base, bool enable, uint8_t triggerLevel);

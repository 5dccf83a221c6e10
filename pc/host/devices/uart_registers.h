// The register set of the 8250 family (8250B, 16450, 16550, 16550A) as the simulated UART
// decodes it: offsets from the base, and the bits of each register.
#pragma once

#include <stdint.h>

namespace host_uart {

// Offsets from the base address. With LCR bit 7 (DLAB) set, offsets 0 and 1 are the
// divisor latch.
enum class Reg : uint8_t {
  Data = 0,          // RBR (read), THR (write), DLL (DLAB)
  IntEnable = 1,     // IER, DLM (DLAB)
  IntIdent = 2,      // IIR (read), FCR (write, 16550 and later)
  LineControl = 3,   // LCR
  ModemControl = 4,  // MCR
  LineStatus = 5,    // LSR
  ModemStatus = 6,   // MSR
  Scratch = 7,       // SCR (not on the 8250B)
};

constexpr uint16_t kRegisterCount = 8;

// The divisor latch counts from a 1.8432 MHz crystal, 16 clocks a bit.
constexpr uint32_t kBaudClock = 115200;

namespace Ier {
constexpr uint8_t RxData = 0x01;
constexpr uint8_t ThrEmpty = 0x02;
constexpr uint8_t LineStatus = 0x04;
constexpr uint8_t ModemStatus = 0x08;
constexpr uint8_t Writable = 0x0F;  // bits 4..7 read 0
}  // namespace Ier

namespace Iir {
constexpr uint8_t NonePending = 0x01;
// Sources in bits 1..3, highest priority first.
constexpr uint8_t LineStatus = 0x06;
constexpr uint8_t RxData = 0x04;
constexpr uint8_t RxTimeout = 0x0C;
constexpr uint8_t ThrEmpty = 0x02;
constexpr uint8_t ModemStatus = 0x00;
constexpr uint8_t FifoWorking = 0xC0;  // 16550A with its FIFO on
constexpr uint8_t FifoFlawed = 0x80;   // 16550 with its FIFO on
}  // namespace Iir

namespace Fcr {
constexpr uint8_t Enable = 0x01;
constexpr uint8_t ClearRx = 0x02;
constexpr uint8_t ClearTx = 0x04;
constexpr uint8_t TriggerMask = 0xC0;
constexpr int TriggerShift = 6;
// Receive FIFO trigger levels by FCR bits 7..6.
constexpr uint8_t kTriggerLevels[4] = {1, 4, 8, 14};
}  // namespace Fcr

namespace Lcr {
constexpr uint8_t WordLengthMask = 0x03;  // 5 + value data bits
constexpr uint8_t TwoStopBits = 0x04;     // 1.5 with 5 data bits
constexpr uint8_t ParityEnable = 0x08;
constexpr uint8_t EvenParity = 0x10;
constexpr uint8_t StickParity = 0x20;
constexpr uint8_t Break = 0x40;
constexpr uint8_t Dlab = 0x80;
// The format bits: what a change of the line settings is made of.
constexpr uint8_t FormatMask = 0x3F;
}  // namespace Lcr

namespace Mcr {
constexpr uint8_t Dtr = 0x01;
constexpr uint8_t Rts = 0x02;
constexpr uint8_t Out1 = 0x04;
constexpr uint8_t Out2 = 0x08;  // on a PC, connects the interrupt output to the IRQ line
constexpr uint8_t Loopback = 0x10;
constexpr uint8_t Writable = 0x1F;  // bits 5..7 read 0
}  // namespace Mcr

namespace Lsr {
constexpr uint8_t DataReady = 0x01;
constexpr uint8_t Overrun = 0x02;
constexpr uint8_t Parity = 0x04;
constexpr uint8_t Framing = 0x08;
constexpr uint8_t Break = 0x10;
constexpr uint8_t ThrEmpty = 0x20;
constexpr uint8_t TxEmpty = 0x40;
constexpr uint8_t FifoError = 0x80;
// The bits that raise the line status interrupt and that reading LSR clears.
constexpr uint8_t Errors = Overrun | Parity | Framing | Break;
}  // namespace Lsr

namespace Msr {
constexpr uint8_t DeltaCts = 0x01;
constexpr uint8_t DeltaDsr = 0x02;
constexpr uint8_t TrailingRi = 0x04;
constexpr uint8_t DeltaDcd = 0x08;
constexpr uint8_t Cts = 0x10;
constexpr uint8_t Dsr = 0x20;
constexpr uint8_t Ri = 0x40;
constexpr uint8_t Dcd = 0x80;
constexpr uint8_t Deltas = DeltaCts | DeltaDsr | TrailingRi | DeltaDcd;
}  // namespace Msr

constexpr int kFifoSize = 16;

}  // namespace host_uart

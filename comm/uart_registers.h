// The 8250/16450/16550 UART and the 8259A interrupt controller pair as the UART driver
// programs them: register offsets from the UART's base, the bits of each register, and the
// controllers' ports and commands.
#pragma once

#include <stdint.h>

enum class UartRegister : uint16_t {
  Data = 0,             // RBR (read), THR (write); DLL with Lcr::DivisorLatch
  InterruptEnable = 1,  // IER; DLM with Lcr::DivisorLatch
  InterruptId = 2,      // IIR (read), FCR (write, 16550 and later)
  LineControl = 3,      // LCR
  ModemControl = 4,     // MCR
  LineStatus = 5,       // LSR
  ModemStatus = 6,      // MSR
  Scratch = 7,          // SCR (none on the 8250B)
};

constexpr UartRegister kDivisorLow = UartRegister::Data;
constexpr UartRegister kDivisorHigh = UartRegister::InterruptEnable;
constexpr UartRegister kFifoControl = UartRegister::InterruptId;

inline uint16_t UartPort(uint16_t base, UartRegister reg) {
  return static_cast<uint16_t>(base + static_cast<uint16_t>(reg));
}

namespace Ier {
constexpr uint8_t ReceivedData = 0x01;
constexpr uint8_t ThrEmpty = 0x02;
constexpr uint8_t LineStatus = 0x04;
constexpr uint8_t ModemStatus = 0x08;
constexpr uint8_t Idle = ReceivedData | LineStatus | ModemStatus;  // 0Dh
constexpr uint8_t Sending = Idle | ThrEmpty;                       // 0Fh
// Bits 7..4 read 0 on every UART of the family.
constexpr uint8_t Unused = 0xF0;
}  // namespace Ier

namespace Iir {
constexpr uint8_t NothingPending = 0x01;
constexpr uint8_t SourceMask = 0x06;
constexpr uint8_t ModemStatus = 0x00;
constexpr uint8_t ThrEmpty = 0x02;
constexpr uint8_t ReceivedData = 0x04;  // also the 16550's character time-out (with bit 3)
constexpr uint8_t LineStatus = 0x06;
// Bits 5..4 read 0 on every UART of the family.
constexpr uint8_t Unused = 0x30;
// Bits 7..6: 00 no FIFO, 10 the 16550's flawed FIFO, 11 a working FIFO (16550A).
constexpr uint8_t FifoMask = 0xC0;
constexpr uint8_t FifoFlawed = 0x80;
constexpr uint8_t FifoWorking = 0xC0;
}  // namespace Iir

namespace Fcr {
constexpr uint8_t Off = 0x00;
constexpr uint8_t Enable = 0x01;  // receive trigger level 1
constexpr uint8_t Trigger4 = 0x41;
constexpr uint8_t Trigger8 = 0x81;
constexpr uint8_t Trigger14 = 0xC1;
}  // namespace Fcr

namespace Lcr {
constexpr uint8_t WordLengthMask = 0x03;  // data bits - 5
constexpr uint8_t TwoStopBits = 0x04;
constexpr uint8_t ParityShift = 3;  // bits 5..3: enable, even, stick
constexpr uint8_t ParityMask = 0x07;
constexpr uint8_t DivisorLatch = 0x80;
}  // namespace Lcr

namespace Mcr {
constexpr uint8_t Dtr = 0x01;
constexpr uint8_t Rts = 0x02;
constexpr uint8_t Out2 = 0x08;  // connects the UART's interrupt output to the IRQ line
// Bits 7..5 read 0 on every UART of the family.
constexpr uint8_t Unused = 0xE0;
}  // namespace Mcr

namespace Lsr {
constexpr uint8_t DataReady = 0x01;
constexpr uint8_t ThrEmpty = 0x20;
constexpr uint8_t TransmitterEmpty = 0x40;
}  // namespace Lsr

namespace Msr {
constexpr uint8_t DeltaCts = 0x01;
constexpr uint8_t DeltaDsr = 0x02;
constexpr uint8_t DeltaDcd = 0x08;
constexpr uint8_t Deltas = DeltaCts | DeltaDsr | DeltaDcd;  // kept until read by the foreground
constexpr uint8_t Cts = 0x10;
constexpr uint8_t Dsr = 0x20;
constexpr uint8_t Dcd = 0x80;
}  // namespace Msr

// The value the scratch register test writes.
constexpr uint8_t kScratchTestValue = 0xF0;
// The UART's baud clock: rate = 115200 / divisor.
constexpr int32_t kUartBaudClock = 115200;

namespace Pic {
constexpr uint16_t FirstCommand = 0x20;
constexpr uint16_t FirstMask = 0x21;
constexpr uint16_t SecondCommand = 0xA0;
constexpr uint16_t SecondMask = 0xA1;
constexpr uint8_t EndOfInterrupt = 0x20;  // OCW2: non-specific end of interrupt
constexpr uint8_t CascadeIrq = 2;         // the second controller's input on the first
constexpr uint8_t IrqsPerController = 8;
}  // namespace Pic

#include "pc/cpu.h"

inline uint8_t UartIn(uint16_t base, UartRegister reg) {
  return PcPortIn(UartPort(base, reg));
}
inline void UartOut(uint16_t base, UartRegister reg, uint8_t value) {
  PcPortOut(UartPort(base, reg), value);
}

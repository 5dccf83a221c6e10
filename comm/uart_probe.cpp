#include "comm/uart_probe.h"

#include "comm/uart_registers.h"

namespace {

bool RegistersLookPresent(uint16_t base) {
  return (UartIn(base, UartRegister::InterruptEnable) & Ier::Unused) == 0 &&
         (UartIn(base, UartRegister::InterruptId) & Iir::Unused) == 0 &&
         (UartIn(base, UartRegister::ModemControl) & Mcr::Unused) == 0;
}

// IER holds a 0 written to it.
bool IerHoldsZero(uint16_t base) {
  const uint8_t remembered = UartIn(base, UartRegister::InterruptEnable);
  UartOut(base, UartRegister::InterruptEnable, 0);
  const uint8_t readBack = UartIn(base, UartRegister::InterruptEnable);
  UartOut(base, UartRegister::InterruptEnable, remembered);
  return readBack == 0;
}

}  // namespace

bool UartPresent(uint16_t base) {
  return RegistersLookPresent(base) && IerHoldsZero(base);
}

bool UartFifoWorking(uint8_t iir) {
  return (iir & Iir::FifoMask) == Iir::FifoWorking;
}

uint8_t UartProbeType(uint16_t base, bool checkPresence) {
  if (checkPresence && !UartPresent(base)) return UartType::None;
  const uint8_t remembered = UartIn(base, UartRegister::Scratch);
  UartOut(base, UartRegister::Scratch, kScratchTestValue);
  if (UartIn(base, UartRegister::Scratch) != kScratchTestValue) return UartType::U8250B;
  UartOut(base, UartRegister::Scratch, remembered);
  const uint8_t before = UartIn(base, UartRegister::InterruptId);
  UartOut(base, kFifoControl, Fcr::Trigger14);
  const uint8_t after = UartIn(base, UartRegister::InterruptId);
  if (!UartFifoWorking(before)) {
    UartOut(base, kFifoControl, Fcr::Enable);
    UartOut(base, kFifoControl, Fcr::Off);
  }
  switch (after & Iir::FifoMask) {
    case Iir::FifoWorking:
      return UartType::U16550A;
    case Iir::FifoFlawed:
      return UartType::U16550;
    default:
      // 00, and 01 which no UART of the family shows: no FIFO to use.
      return UartType::U16450;
  }
}

bool UartFifoEnabled(uint16_t base) {
  return UartFifoWorking(UartIn(base, UartRegister::InterruptId));
}

void UartSetFifo(uint16_t base, bool enable, uint8_t triggerLevel) {
  UartOut(base, kFifoControl, Fcr::Enable);
  uint8_t value = Fcr::Off;
  if (enable) {
    value = triggerLevel < FifoTrigger::Level4    ? Fcr::Enable
            : triggerLevel < FifoTrigger::Level8  ? Fcr::Trigger4
            : triggerLevel < FifoTrigger::Level14 ? Fcr::Trigger8
                                                  : Fcr::Trigger14;
  }
  UartOut(base, kFifoControl, value);
}

#include "comm/uart_interrupt.h"

#include "comm/com_address_table.h"
#include "comm/open_port_table.h"
#include "comm/port_record.h"
#include "comm/uart_data_path.h"
#include "comm/uart_registers.h"

namespace {

bool entryUsed[kUartEntryPoints];
// Whether the IRQ that an entry point's vector was last set for is on the second 8259;
// kept after the port closes, for a request that still reaches the entry point.
bool entryOnSecond[kUartEntryPoints];

template <uint8_t kEntry>
void UartEntry() {
  UartInterruptService(kEntry);
}

constexpr PcInterruptHandler kEntryHandlers[kUartEntryPoints] = {
    UartEntry<1>, UartEntry<2>, UartEntry<3>, UartEntry<4>,
    UartEntry<5>, UartEntry<6>, UartEntry<7>, UartEntry<8>,
};

bool FifoOn(uint8_t iir) {
  return (iir & Iir::FifoMask) != 0;
}

// Holds the caller back before the byte is stored, by the count before it.
void HoldInputWhenFull(PortRecord& port) {
  if (!(port.HwRxLines & (Mcr::Dtr | Mcr::Rts)) || port.InCount < port.HwFullMark || port.HwRxHeld)
    return;
  port.ModemControl = static_cast<uint8_t>(port.ModemControl ^ port.HwRxLines);
  port.HwRxHeld = true;
  UartOut(port.BaseAddress, UartRegister::ModemControl, port.ModemControl);
}

// Takes received bytes into the input ring; with the FIFO on, until LSR shows no more.
void ReceiveStep(PortRecord& port, uint8_t iir) {
  for (;;) {
    const uint8_t value = UartIn(port.BaseAddress, UartRegister::Data);
    HoldInputWhenFull(port);
    if (port.InCount >= port.InSize) {
      ++port.InOverflow;
      return;
    }
    *port.InHead = value;
    ++port.InCount;
    if (++port.InHead == port.InEnd) port.InHead = port.InBuffer;
    if (!FifoOn(iir)) return;
    const uint8_t lsr = UartIn(port.BaseAddress, UartRegister::LineStatus);
    port.LineStatus = static_cast<uint8_t>(port.LineStatus | lsr);
    if (!(lsr & Lsr::DataReady)) return;
  }
}

void ThrEmptyStep(PortRecord& port) {
  port.TxIdle = true;
  port.LineStatus =
      static_cast<uint8_t>(port.LineStatus | UartIn(port.BaseAddress, UartRegister::LineStatus));
  if (port.OutCount > 0 && port.TxBlocked == 0) {
    UartTransmitStart(port);
  } else {
    UartOut(port.BaseAddress, UartRegister::InterruptEnable, Ier::Idle);
    port.ThreActive = false;
  }
}

void ModemStatusStep(PortRecord& port) {
  port.ModemStatus = static_cast<uint8_t>(UartIn(port.BaseAddress, UartRegister::ModemStatus) |
                                          (port.ModemStatus & Msr::Deltas));
  if (port.OutCount > 0) UartTransmitStart(port);
}

void EndAtControllers(bool secondController) {
  if (secondController) PcPortOut(Pic::SecondCommand, Pic::EndOfInterrupt);
  PcPortOut(Pic::FirstCommand, Pic::EndOfInterrupt);
}

void EndInterrupt(PortRecord& port) {
  EndAtControllers((port.Options & PortOption::SecondController) != 0);
  if (port.Is8250B) return;
  // Rewriting IER raises the interrupt line again for a condition still pending, which an
  // edge-triggered controller would otherwise never see.
  const uint8_t ier = UartIn(port.BaseAddress, UartRegister::InterruptEnable);
  UartOut(port.BaseAddress, UartRegister::InterruptEnable, 0);
  UartOut(port.BaseAddress, UartRegister::InterruptEnable, ier);
}

// The controller is chosen by the IRQ number: the open's first disable step runs before
// the second-controller option is set.
uint16_t MaskPort(const PortRecord& port) {
  return port.IrqNumber >= Pic::IrqsPerController ? Pic::SecondMask : Pic::FirstMask;
}
uint8_t MaskBit(const PortRecord& port) {
  return static_cast<uint8_t>(1u << (port.IrqNumber % Pic::IrqsPerController));
}

}  // namespace

void UartEntryPointsStart() {
  for (uint8_t i = 0; i < kUartEntryPoints; ++i) {
    PcMakeVector(kEntryHandlers[i]);
    entryUsed[i] = false;
    entryOnSecond[i] = false;
  }
}

uint8_t UartTakeEntryPoint() {
  for (uint8_t i = 0; i < kUartEntryPoints; ++i) {
    if (entryUsed[i]) continue;
    entryUsed[i] = true;
    return static_cast<uint8_t>(i + 1);
  }
  return 0;
}

void UartFreeEntryPoint(uint8_t entry) {
  if (entry >= 1 && entry <= kUartEntryPoints) entryUsed[entry - 1] = false;
}

// The platform hands out the same vector for the same handler every time.
PcVector UartEntryVector(uint8_t entry) {
  return PcMakeVector(kEntryHandlers[entry - 1]);
}

void UartBindEntryPoint(uint8_t entry, bool secondController) {
  if (entry >= 1 && entry <= kUartEntryPoints) entryOnSecond[entry - 1] = secondController;
}

PcInterruptHandler UartEntryHandler(uint8_t entry) {
  return kEntryHandlers[entry - 1];
}

void UartInterruptService(uint8_t entry) {
  PortHandle handle = OpenPortEntry(entry);
  // An interrupt for an entry point whose port has gone: nothing to serve, but the level
  // must still be ended, or it would stay in service and hold back every lower one. The
  // controllers are those of the IRQ the entry point's vector was last set for.
  if (handle == nullptr) {
    if (entry >= 1 && entry <= kUartEntryPoints) EndAtControllers(entryOnSecond[entry - 1]);
    return;
  }
  PortRecord& port = *handle;
  for (;;) {
    const uint8_t iir = UartIn(port.BaseAddress, UartRegister::InterruptId);
    if (iir & Iir::NothingPending) break;
    switch (iir & Iir::SourceMask) {
      case Iir::LineStatus:
        port.LineStatus = static_cast<uint8_t>(port.LineStatus |
                                               UartIn(port.BaseAddress, UartRegister::LineStatus));
        break;
      case Iir::ReceivedData:
        ReceiveStep(port, iir);
        break;
      case Iir::ThrEmpty:
        ThrEmptyStep(port);
        break;
      default:
        ModemStatusStep(port);
        break;
    }
  }
  EndInterrupt(port);
}

void UartClearPending(uint16_t base, uint8_t& lineStatus, uint8_t& modemStatus) {
  lineStatus = UartIn(base, UartRegister::LineStatus);
  modemStatus = UartIn(base, UartRegister::ModemStatus);
  UartIn(base, UartRegister::Data);
  UartIn(base, UartRegister::InterruptId);
}

void UartClearPending(uint16_t base) {
  uint8_t lineStatus, modemStatus;
  UartClearPending(base, lineStatus, modemStatus);
}

bool UartIrqMasked(const PortRecord& port) {
  return (PcPortIn(MaskPort(port)) & MaskBit(port)) != 0;
}

void UartPutBackIrqMask(const PortRecord& port) {
  if (port.SavedUart.IrqMasked) return;
  const bool wereOn = PcInterruptsOff();
  const uint16_t maskPort = MaskPort(port);
  PcPortOut(maskPort, static_cast<uint8_t>(PcPortIn(maskPort) & ~MaskBit(port)));
  PcInterruptsRestore(wereOn);
}

void UartEnableInterrupts(PortHandle handle, bool setVector) {
  PortRecord& port = *handle;
  const uint16_t base = port.BaseAddress;
  const bool wereOn = PcInterruptsOff();
  UartOut(base, UartRegister::InterruptEnable, 0);
  UartOut(base, UartRegister::InterruptEnable, Ier::Idle);
  UartClearPending(base, port.LineStatus, port.ModemStatus);
  port.IrqNumber = ComAddressTable.Rows[port.ComIndex].Irq;
  if (port.IrqNumber < Pic::IrqsPerController) {
    port.Options = static_cast<uint16_t>(port.Options & ~PortOption::SecondController);
  } else {
    port.Options = static_cast<uint16_t>(port.Options | PortOption::SecondController);
  }
  if (setVector) {
    PcSetVector(port.VectorNumber, UartEntryVector(port.IsrSlot));
    UartBindEntryPoint(port.IsrSlot, port.IrqNumber >= Pic::IrqsPerController);
  }
  const uint16_t maskPort = MaskPort(port);
  PcPortOut(maskPort, static_cast<uint8_t>(PcPortIn(maskPort) & ~MaskBit(port)));
  if (port.IrqNumber >= Pic::IrqsPerController) {
    PcPortOut(Pic::FirstMask,
              static_cast<uint8_t>(PcPortIn(Pic::FirstMask) & ~(1u << Pic::CascadeIrq)));
  }
  port.ModemControl = static_cast<uint8_t>(UartIn(base, UartRegister::ModemControl) | Mcr::Out2);
  UartOut(base, UartRegister::ModemControl, port.ModemControl);
  port.TxIdle = true;
  port.ThreActive = false;
  PcInterruptsRestore(wereOn);
}

void UartDisableInterrupts(PortHandle handle, bool restoreVector) {
  PortRecord& port = *handle;
  const uint16_t base = port.BaseAddress;
  const bool wereOn = PcInterruptsOff();
  port.ModemControl = static_cast<uint8_t>(port.ModemControl & ~Mcr::Out2);
  UartOut(base, UartRegister::ModemControl, port.ModemControl);
  UartOut(base, UartRegister::InterruptEnable, 0);
  UartClearPending(base);
  const uint16_t maskPort = MaskPort(port);
  PcPortOut(maskPort, static_cast<uint8_t>(PcPortIn(maskPort) | MaskBit(port)));
  if (restoreVector) PcSetVector(port.VectorNumber, port.SavedUart.Vector);
  PcInterruptsRestore(wereOn);
}

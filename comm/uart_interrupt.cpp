#include "comm/uart_interrupt.h"

#include "comm/open_port_table.h"
#include "comm/port_record.h"
#include "comm/uart_data_path.h"
#include "comm/uart_registers.h"

namespace {

bool entryUsed[kUartEntryPoints];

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

void EndInterrupt(PortRecord& port) {
  if (port.Options & PortOption::SecondController)
    PcPortOut(Pic::SecondCommand, Pic::EndOfInterrupt);
  PcPortOut(Pic::FirstCommand, Pic::EndOfInterrupt);
  if (port.Is8250B) return;
  // Rewriting IER raises the interrupt line again for a condition still pending, which an
  // edge-triggered controller would otherwise never see.
  const uint8_t ier = UartIn(port.BaseAddress, UartRegister::InterruptEnable);
  UartOut(port.BaseAddress, UartRegister::InterruptEnable, 0);
  UartOut(port.BaseAddress, UartRegister::InterruptEnable, ier);
}

}  // namespace

void UartEntryPointsStart() {
  for (uint8_t i = 0; i < kUartEntryPoints; ++i) {
    PcMakeVector(kEntryHandlers[i]);
    entryUsed[i] = false;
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

PcInterruptHandler UartEntryHandler(uint8_t entry) {
  return kEntryHandlers[entry - 1];
}

void UartInterruptService(uint8_t entry) {
  PortHandle handle = OpenPortEntry(entry);
  // An interrupt for an entry point whose port has gone: nothing to serve or to end.
  if (handle == nullptr) return;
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

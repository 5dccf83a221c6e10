#include "comm/uart_data_path.h"

#include "comm/port_driver_table.h"
#include "comm/uart_registers.h"

namespace {

constexpr uint8_t kTxHeldByFlow = 1;

void DirectSend(PortRecord& port, uint8_t value) {
  if (port.ThreActive) port.TxIdle = false;
  // No limit: THR empties within a character time at any rate, and a UART gone from the bus
  // reads FFh, THR empty included, so the wait always ends and never overwrites a byte.
  while (!(UartIn(port.BaseAddress, UartRegister::LineStatus) & Lsr::ThrEmpty)) {
  }
  UartOut(port.BaseAddress, UartRegister::Data, value);
}

// One bit of the watch or hold setting: both the mask and the level get `bit`; the
// invert option takes the level away again.
void SetWatched(uint16_t options, uint16_t option, uint16_t invert, uint8_t bit, uint8_t& mask,
                uint8_t& level) {
  if (!(options & option)) return;
  mask = static_cast<uint8_t>(mask | bit);
  level = static_cast<uint8_t>(level | bit);
  if (options & invert) level = static_cast<uint8_t>(level & ~bit);
}

}  // namespace

void UartTransmitStart(PortRecord& port) {
  if ((port.ModemStatus ^ port.HwWatchLevels) & port.HwWatchMask) {
    port.TxBlocked = kTxHeldByFlow;
    return;
  }
  // IER is written only when a burst starts: a rewrite with THR empty would raise the
  // THR-empty interrupt once more, and an edge-triggered controller would then run the
  // handler a second time for the same byte.
  if (!port.ThreActive) {
    UartOut(port.BaseAddress, UartRegister::InterruptEnable, Ier::Sending);
    port.ThreActive = true;
  }
  DirectSend(port, *port.OutTail);
  port.TxBlocked = 0;
  --port.OutCount;
  if (++port.OutTail == port.OutEnd) port.OutTail = port.OutBuffer;
}

void UartKickTransmitter(PortHandle handle) {
  if (handle->TxIdle) UartTransmitStart(*handle);
}

void UartWriteByte(PortHandle handle, uint8_t value) {
  PortStatus = 0;
  PortRecord& port = *handle;
  if (!port.Buffered) {
    if (UartIn(port.BaseAddress, UartRegister::LineStatus) & Lsr::ThrEmpty) {
      UartOut(port.BaseAddress, UartRegister::Data, value);
    } else {
      PortDriver.RaiseError(handle, PortError::WriteRefused);
    }
    return;
  }
  if (port.OutCount >= port.OutSize) {
    PortDriver.RaiseError(handle, PortError::WriteRefused);
    return;
  }
  const bool wereOn = PcInterruptsOff();
  *port.OutHead = value;
  ++port.OutCount;
  if (++port.OutHead == port.OutEnd) port.OutHead = port.OutBuffer;
  UartKickTransmitter(handle);
  PcInterruptsRestore(wereOn);
}

bool UartCanWrite(PortHandle handle) {
  if (handle->Buffered) return handle->OutCount < handle->OutSize;
  return (UartIn(handle->BaseAddress, UartRegister::LineStatus) & Lsr::ThrEmpty) != 0;
}

void UartSetHardwareFlow(PortHandle handle, bool enable, uint16_t fullMark, uint16_t resumeMark,
                         uint16_t options) {
  PortStatus = 0;
  PortRecord& port = *handle;
  if (!enable) {
    port.HwRxLines = 0;
    port.HwWatchMask = 0;
    return;
  }
  if (options == 0) {
    PortDriver.RaiseError(handle, PortError::NoFlowOptions);
    return;
  }
  const bool holdsInput = options & (FlowOption::DtrHoldsInput | FlowOption::RtsHoldsInput);
  if (holdsInput && !(fullMark >= kUartSmallestRing && fullMark <= port.InSize &&
                      resumeMark >= kUartSmallestRing && resumeMark <= fullMark)) {
    PortDriver.RaiseError(handle, PortError::BadFlowMarks);
    return;
  }
  port.HwWatchLevels = 0;
  port.HwWatchMask = 0;
  SetWatched(options, FlowOption::DsrGatesOutput, FlowOption::InvertDsr, Msr::Dsr, port.HwWatchMask,
             port.HwWatchLevels);
  SetWatched(options, FlowOption::CtsGatesOutput, FlowOption::InvertCts, Msr::Cts, port.HwWatchMask,
             port.HwWatchLevels);
  port.HwRxNormal = 0;
  port.HwRxLines = 0;
  SetWatched(options, FlowOption::DtrHoldsInput, FlowOption::InvertDtr, Mcr::Dtr, port.HwRxLines,
             port.HwRxNormal);
  SetWatched(options, FlowOption::RtsHoldsInput, FlowOption::InvertRts, Mcr::Rts, port.HwRxLines,
             port.HwRxNormal);
  port.HwFullMark = fullMark;
  port.HwResumeMark = resumeMark;
}

void UartFlushBuffers(PortHandle handle, bool flushIn, bool flushOut) {
  PortRecord& port = *handle;
  if (flushIn) {
    const bool wereOn = PcInterruptsOff();
    port.InTail = port.InHead;
    port.InCount = 0;
    PcInterruptsRestore(wereOn);
    if (port.HwRxHeld) {
      port.HwRxHeld = false;
      if (port.HwRxLines & Mcr::Dtr)
        PortDriver.SetDtrRts(handle, port.HwRxNormal & Mcr::Dtr, port.ModemControl & Mcr::Rts);
      if (port.HwRxLines & Mcr::Rts)
        PortDriver.SetDtrRts(handle, port.ModemControl & Mcr::Dtr, port.HwRxNormal & Mcr::Rts);
    }
  }
  if (flushOut) {
    const bool wereOn = PcInterruptsOff();
    port.OutTail = port.OutHead;
    port.OutCount = 0;
    PcInterruptsRestore(wereOn);
  }
}

uint8_t UartReadByte(PortHandle handle) {
  PortRecord& port = *handle;
  const bool wereOn = PcInterruptsOff();
  uint8_t value = 0;
  if (port.InCount > 0) {
    value = *port.InTail;
    --port.InCount;
    if (++port.InTail == port.InEnd) port.InTail = port.InBuffer;
  }
  PcInterruptsRestore(wereOn);
  return value;
}

uint8_t UartPeekByte(PortHandle handle) {
  return handle->InCount > 0 ? *handle->InTail : 0;
}

bool UartHasInput(PortHandle handle) {
  return handle->InCount > 0;
}

bool UartHardwareFlowState(PortHandle handle) {
  return handle->HwRxHeld;
}

// XON/XOFF is never switched on in this system: the driver does not offer it.
void UartSetSoftwareFlow(PortHandle, bool) {
  PortStatus = PortError::NotSupported;
}
bool UartSoftwareFlowState(PortHandle) {
  return false;
}
void UartSoftwareFlowControl(PortHandle, bool) {
  PortStatus = PortError::NotSupported;
}

void UartBufferCounts(PortHandle handle, uint16_t& inCount, uint16_t& outCount) {
  inCount = handle->InCount;
  outCount = handle->OutCount;
}

#include "comm/uart_setup.h"

#include "comm/com_address_table.h"
#include "comm/open_port_table.h"
#include "comm/port_driver_table.h"
#include "comm/uart_data_path.h"
#include "comm/uart_interrupt.h"
#include "comm/uart_probe.h"
#include "comm/uart_registers.h"
#include "runtime/heap.h"

namespace {

constexpr uint16_t kLargestBuffer = 65521;
// PortGetLine waits at most this many LSR reads for the transmitter to empty.
constexpr uint16_t kLineIdleReads = 30000;

// LCR bits 5..3 (stick, even, enable) to the parity numbers of PortGetLine.
constexpr uint8_t kParityOfLcr[8] = {PortParity::None, PortParity::Odd,  PortParity::None,
                                     PortParity::Even, PortParity::None, PortParity::Mark,
                                     PortParity::None, PortParity::Space};
constexpr uint8_t kDataBitsBase = 5;

// The divisor latch with interrupts held off, LCR put back after it.
void ReadDivisor(uint16_t base, uint8_t lcr, uint8_t& low, uint8_t& high) {
  const bool wereOn = PcInterruptsOff();
  UartOut(base, UartRegister::LineControl, static_cast<uint8_t>(lcr | Lcr::DivisorLatch));
  low = UartIn(base, kDivisorLow);
  high = UartIn(base, kDivisorHigh);
  UartOut(base, UartRegister::LineControl, lcr);
  PcInterruptsRestore(wereOn);
}

// The save and restore steps take the vector of the port's own IRQ: another row of the
// address table with the same base names another IRQ, whose vector the port never set.
void SaveStep(uint16_t base, uint8_t vector, UartSaveArea& area) {
  area.Ier = UartIn(base, UartRegister::InterruptEnable);
  area.Mcr = UartIn(base, UartRegister::ModemControl);
  area.Lcr = UartIn(base, UartRegister::LineControl);
  ReadDivisor(base, area.Lcr, area.Dll, area.Dlm);
  if (UartProbeType(base, false) == UartType::U16550A)
    area.FifoState = UartIn(base, UartRegister::InterruptId);
  area.Vector = PcGetVector(vector);
}

void RestoreStep(uint16_t base, uint8_t vector, const UartSaveArea& area) {
  UartOut(base, UartRegister::InterruptEnable, area.Ier);
  UartOut(base, UartRegister::ModemControl, area.Mcr);
  const bool wereOn = PcInterruptsOff();
  UartOut(base, UartRegister::LineControl, static_cast<uint8_t>(area.Lcr | Lcr::DivisorLatch));
  UartOut(base, kDivisorLow, area.Dll);
  UartOut(base, kDivisorHigh, area.Dlm);
  UartOut(base, UartRegister::LineControl, area.Lcr);
  PcInterruptsRestore(wereOn);
  if (UartProbeType(base, false) == UartType::U16550A) {
    // A FIFO found on comes back at the level the door's pre-open step gives it.
    if (UartFifoWorking(area.FifoState)) {
      UartSetFifo(base, true, FifoTrigger::Level8);
    } else {
      UartSetFifo(base, false, 0);
    }
  }
  PcSetVector(vector, area.Vector);
}

void ReleasePort(PortRecord* record) {
  if (record == nullptr) return;
  HeapRelease(record->InBuffer);
  HeapRelease(record->OutBuffer);
  HeapRelease(record);
}

// The record and its two rings, or nullptr with nothing kept.
PortRecord* AllocatePort(uint16_t inSize, uint16_t outSize) {
  PortRecord* record = static_cast<PortRecord*>(HeapAllocate(sizeof(PortRecord)));
  if (record == nullptr) return nullptr;
  *record = PortRecord{};
  record->InBuffer = static_cast<uint8_t*>(HeapAllocate(inSize));
  if (record->InBuffer != nullptr) record->OutBuffer = static_cast<uint8_t*>(HeapAllocate(outSize));
  if (record->OutBuffer != nullptr) return record;
  ReleasePort(record);
  return nullptr;
}

// Step 9 of the open: no flow control, empty rings, the driver's defaults.
void SetInitialValues(PortRecord& port, uint16_t inSize, uint16_t outSize);

void UartGetLine(PortHandle handle, int32_t& baud, uint8_t& parity, uint8_t& dataBits,
                 uint8_t& stopBits, bool fromHardware);
void UartGetDtrRts(PortHandle handle, bool& dtr, bool& rts);
void UartClose(PortHandle& handle);

void UartOpen(PortHandle& handle, ComIndex index, uint16_t inSize, uint16_t outSize) {
  PortStatus = 0;
  handle = nullptr;
  if (inSize < kUartSmallestRing || inSize > kLargestBuffer || outSize < kUartSmallestRing ||
      outSize > kLargestBuffer) {
    PortStatus = PortError::BadBufferSize;
    return;
  }
  if (index >= kComPorts) {
    PortStatus = PortError::NoUart;
    return;
  }
  PortRecord* port = AllocatePort(inSize, outSize);
  if (port == nullptr) {
    PortStatus = PortError::NoMemory;
    return;
  }
  const ComAddressRow row = ComAddressForOpen(index);
  ComAddressTable.Rows[index] = row;
  port->BaseAddress = row.Base;
  port->VectorNumber = row.Vector;
  port->ComIndex = index;
  if (!UartPresent(port->BaseAddress)) {
    PortStatus = PortError::NoUart;
    ReleasePort(port);
    return;
  }
  SaveStep(port->BaseAddress, port->VectorNumber, port->SavedUart);
  const uint8_t entry = OpenPortFreeEntry(kFirstUartEntry);
  const uint8_t isr = entry != 0 ? UartTakeEntryPoint() : 0;
  if (isr == 0) {
    PortStatus = PortError::NoTableEntry;
    ReleasePort(port);
    return;
  }
  port->IsrSlot = isr;
  port->TableSlot = entry;
  OpenPortEntry(entry) = port;
  handle = port;
  SetInitialValues(*port, inSize, outSize);
  port->Is8250B = UartProbeType(port->BaseAddress, false) == UartType::U8250B;
  UartGetLine(handle, port->BaudRate, port->Parity, port->DataBits, port->StopBits, true);
  port->LineControl = 0;
  bool dtr, rts;
  UartGetDtrRts(handle, dtr, rts);
  port->IrqNumber = row.Irq;
  port->SavedUart.IrqMasked = UartIrqMasked(*port);
  UartDisableInterrupts(handle, false);
  UartEnableInterrupts(handle, true);
}

void SetInitialValues(PortRecord& port, uint16_t inSize, uint16_t outSize) {
  port.HwRxLines = 0;
  port.HwWatchMask = 0;
  port.HwRxHeld = false;
  port.TxBlocked = 0;
  port.InSize = inSize;
  port.OutSize = outSize;
  port.InHead = port.InTail = port.InBuffer;
  port.InEnd = port.InBuffer + inSize;
  port.OutHead = port.OutTail = port.OutBuffer;
  port.OutEnd = port.OutBuffer + outSize;
  port.InCount = 0;
  port.OutCount = 0;
  port.InOverflow = 0;
  port.Options = PortOption::UartDefaults;
  port.TxIdle = true;
  port.Buffered = true;
  port.ThreActive = false;
  port.CloseHook = UartClose;
  port.ErrorHook = PortDefaultErrorHook;
  port.ErrorData = nullptr;
  port.AbortHook = PortDefaultAbortHook;
  port.ReduceCodes = false;
}

void UartClose(PortHandle& handle) {
  PortStatus = 0;
  if (handle == nullptr) return;
  PortRecord& port = *handle;
  const uint16_t base = port.BaseAddress;
  UartDisableInterrupts(handle, false);
  if (port.Options & PortOption::RestoreUartAtClose) {
    RestoreStep(base, port.VectorNumber, port.SavedUart);
  } else {
    PcSetVector(port.VectorNumber, port.SavedUart.Vector);
    port.ModemControl = static_cast<uint8_t>(port.ModemControl & ~Mcr::Out2);
    UartOut(base, UartRegister::ModemControl, port.ModemControl);
  }
  if (port.Options & PortOption::DropLinesAtClose) UartOut(base, UartRegister::ModemControl, 0);
  UartClearPending(base);
  UartPutBackIrqMask(port);
  const uint8_t entry = port.TableSlot;
  UartFreeEntryPoint(port.IsrSlot);
  ReleasePort(handle);
  handle = nullptr;
  OpenPortEntry(entry) = nullptr;
}

void UartGetLine(PortHandle handle, int32_t& baud, uint8_t& parity, uint8_t& dataBits,
                 uint8_t& stopBits, bool fromHardware) {
  PortStatus = 0;
  PortRecord& port = *handle;
  if (fromHardware) {
    const uint16_t base = port.BaseAddress;
    const bool wereOn = PcInterruptsOff();
    for (uint16_t reads = 0; reads < kLineIdleReads; ++reads)
      if (UartIn(base, UartRegister::LineStatus) & Lsr::TransmitterEmpty) break;
    const uint8_t lcr = UartIn(base, UartRegister::LineControl);
    uint8_t low, high;
    ReadDivisor(base, lcr, low, high);
    PcInterruptsRestore(wereOn);
    const uint16_t divisor = static_cast<uint16_t>(low | (high << 8));
    port.BaudRate = divisor == 0 ? kUartBaudClock : kUartBaudClock / divisor;
    port.DataBits = static_cast<uint8_t>((lcr & Lcr::WordLengthMask) + kDataBitsBase);
    port.StopBits = (lcr & Lcr::TwoStopBits) ? 2 : 1;
    port.Parity = kParityOfLcr[(lcr >> Lcr::ParityShift) & Lcr::ParityMask];
  }
  baud = port.BaudRate;
  parity = port.Parity;
  dataBits = port.DataBits;
  stopBits = port.StopBits;
}

void UartSetDtrRts(PortHandle handle, bool dtr, bool rts) {
  PortStatus = 0;
  handle->ModemControl =
      static_cast<uint8_t>(Mcr::Out2 | (dtr ? Mcr::Dtr : 0) | (rts ? Mcr::Rts : 0));
  UartOut(handle->BaseAddress, UartRegister::ModemControl, handle->ModemControl);
}

void UartGetDtrRts(PortHandle handle, bool& dtr, bool& rts) {
  PortStatus = 0;
  handle->ModemControl = UartIn(handle->BaseAddress, UartRegister::ModemControl);
  dtr = (handle->ModemControl & Mcr::Dtr) != 0;
  rts = (handle->ModemControl & Mcr::Rts) != 0;
}

void UartSaveUart(PortHandle handle, UartSaveArea& area) {
  SaveStep(handle->BaseAddress, handle->VectorNumber, area);
}

void UartRestoreUart(PortHandle handle, const UartSaveArea& area) {
  const uint16_t base = handle->BaseAddress;
  RestoreStep(base, handle->VectorNumber, area);
  UartClearPending(base, handle->LineStatus, handle->ModemStatus);
}

uint8_t UartReadLineStatus(PortHandle handle) {
  handle->LineStatus = UartIn(handle->BaseAddress, UartRegister::LineStatus);
  return handle->LineStatus;
}

uint8_t UartReadModemStatus(PortHandle handle) {
  return handle->ModemStatus;
}

// The slots this system never calls that would program the line: not offered.
void UartOpenWithLine(PortHandle& handle, ComIndex, int32_t, uint8_t, uint8_t, uint8_t, uint16_t,
                      uint16_t) {
  handle = nullptr;
  PortStatus = PortError::NotSupported;
}
void UartSetLine(PortHandle, int32_t, uint8_t, uint8_t, uint8_t) {
  PortStatus = PortError::NotSupported;
}
void UartSendBreak(PortHandle) {
  PortStatus = PortError::NotSupported;
}

constexpr PortDriverTable kUartDriver = {
    UartOpenWithLine,
    UartOpen,
    UartClose,
    UartSetLine,
    UartGetLine,
    UartSetDtrRts,
    UartGetDtrRts,
    UartReadByte,
    UartPeekByte,
    UartWriteByte,
    UartKickTransmitter,
    UartHasInput,
    UartCanWrite,
    UartSendBreak,
    UartEnableInterrupts,
    UartDisableInterrupts,
    UartSaveUart,
    UartRestoreUart,
    PortRaiseErrorCommon,
    UartReadLineStatus,
    UartReadModemStatus,
    UartSetHardwareFlow,
    UartHardwareFlowState,
    UartSetSoftwareFlow,
    UartSoftwareFlowState,
    UartSoftwareFlowControl,
    UartBufferCounts,
    UartFlushBuffers,
    UartSetComAddress,
};

}  // namespace

void InstallUartDriver() {
  PortDriver = kUartDriver;
}

void UartDriverStart() {
  UartEntryPointsStart();
}

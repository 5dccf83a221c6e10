#include "comm/uart_setup.h"

#include "comm/open_port_table.h"
#include "comm/port_driver_table.h"
#include "comm/uart_data_path.h"
#include "comm/uart_interrupt.h"
#include "comm/uart_registers.h"
#include "runtime/heap.h"

namespace {

constexpr ComAddressTableRecord kInitialComAddresses = {{
    {0x3F8, 4, 0x0C},
    {0x2F8, 3, 0x0B},
    {0x3E8, 4, 0x0C},
    {0x2E8, 3, 0x0B},
    {0x4220, 3, 0x0B},
    {0x4228, 3, 0x0B},
    {0x5220, 3, 0x0B},
    {0x5228, 3, 0x0B},
}};
constexpr ComIndex kCom3 = 2;
constexpr ComIndex kCom4 = 3;
// COM3 and COM4 on a PS/2 and on an AT.
constexpr ComAddressRow kPs2Com34[2] = {{0x3220, 3, 0x0B}, {0x3228, 3, 0x0B}};
constexpr ComAddressRow kAtCom34[2] = {kInitialComAddresses.Rows[kCom3],
                                       kInitialComAddresses.Rows[kCom4]};

constexpr uint16_t kLargestBuffer = 65521;
// PortGetLine waits at most this many LSR reads for the transmitter to empty.
constexpr uint16_t kLineIdleReads = 30000;

// PS/2 test: model bytes above FCh are not PS/2 machines; in the configuration table the
// model is at offset 2, the submodel at 3 (bit 7 set: not PS/2).
constexpr uint8_t kPs2ModelByte = 0xFC;
constexpr uint8_t kConfigModel = 2;
constexpr uint8_t kConfigSubmodel = 3;
constexpr uint8_t kConfigBytes = 4;
constexpr uint8_t kSubmodelNotPs2 = 0x80;
constexpr uint8_t kLastAtSubmodel = 3;

// Vector of an IRQ when PortSetComAddress is given none, and the other way round.
constexpr uint8_t kFirstControllerVectors = 0x08;
constexpr uint8_t kSecondControllerVectors = 0x68;  // + 8..15 gives 70h..77h
constexpr uint8_t kLastFirstControllerVector = 0x0F;

// LCR bits 5..3 (stick, even, enable) to the parity numbers of PortGetLine.
constexpr uint8_t kParityOfLcr[8] = {PortParity::None, PortParity::Odd,  PortParity::None,
                                     PortParity::Even, PortParity::None, PortParity::Mark,
                                     PortParity::None, PortParity::Space};
constexpr uint8_t kDataBitsBase = 5;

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

bool UartPresent(uint16_t base) {
  return RegistersLookPresent(base) && IerHoldsZero(base);
}

bool FifoBitsSet(uint8_t iir) {
  return (iir & Iir::FifoMask) == Iir::FifoWorking;
}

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
    if (FifoBitsSet(area.FifoState)) {
      UartSetFifo(base, true, FifoTrigger::Level8);
    } else {
      UartSetFifo(base, false, 0);
    }
  }
  PcSetVector(vector, area.Vector);
}

// Reads LSR, MSR, RBR and IIR, which clears every pending condition; the line and modem
// status read are given back.
void ClearPending(uint16_t base, uint8_t& lineStatus, uint8_t& modemStatus) {
  lineStatus = UartIn(base, UartRegister::LineStatus);
  modemStatus = UartIn(base, UartRegister::ModemStatus);
  UartIn(base, UartRegister::Data);
  UartIn(base, UartRegister::InterruptId);
}

void ClearPending(uint16_t base) {
  uint8_t lineStatus, modemStatus;
  ClearPending(base, lineStatus, modemStatus);
}

// The controller is chosen by the IRQ number: the open's first disable step runs before
// the second-controller option is set.
uint16_t MaskPort(const PortRecord& port) {
  return port.IrqNumber >= Pic::IrqsPerController ? Pic::SecondMask : Pic::FirstMask;
}
uint8_t MaskBit(const PortRecord& port) {
  return static_cast<uint8_t>(1u << (port.IrqNumber % Pic::IrqsPerController));
}

bool IrqMasked(const PortRecord& port) {
  return (PcPortIn(MaskPort(port)) & MaskBit(port)) != 0;
}

// The close leaves the IRQ masked; a host whose own driver had it unmasked gets it back so.
void PutBackIrqMask(const PortRecord& port) {
  if (port.SavedUart.IrqMasked) return;
  const bool wereOn = PcInterruptsOff();
  const uint16_t maskPort = MaskPort(port);
  PcPortOut(maskPort, static_cast<uint8_t>(PcPortIn(maskPort) & ~MaskBit(port)));
  PcInterruptsRestore(wereOn);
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
void UartEnableInterrupts(PortHandle handle, bool setVector);
void UartDisableInterrupts(PortHandle handle, bool restoreVector);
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
  port->SavedUart.IrqMasked = IrqMasked(*port);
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
  ClearPending(base);
  PutBackIrqMask(port);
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

void UartEnableInterrupts(PortHandle handle, bool setVector) {
  PortRecord& port = *handle;
  const uint16_t base = port.BaseAddress;
  const bool wereOn = PcInterruptsOff();
  UartOut(base, UartRegister::InterruptEnable, 0);
  UartOut(base, UartRegister::InterruptEnable, Ier::Idle);
  ClearPending(base, port.LineStatus, port.ModemStatus);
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
  ClearPending(base);
  const uint16_t maskPort = MaskPort(port);
  PcPortOut(maskPort, static_cast<uint8_t>(PcPortIn(maskPort) | MaskBit(port)));
  if (restoreVector) PcSetVector(port.VectorNumber, port.SavedUart.Vector);
  PcInterruptsRestore(wereOn);
}

void UartSaveUart(PortHandle handle, UartSaveArea& area) {
  SaveStep(handle->BaseAddress, handle->VectorNumber, area);
}

void UartRestoreUart(PortHandle handle, const UartSaveArea& area) {
  const uint16_t base = handle->BaseAddress;
  RestoreStep(base, handle->VectorNumber, area);
  ClearPending(base, handle->LineStatus, handle->ModemStatus);
}

uint8_t UartReadLineStatus(PortHandle handle) {
  handle->LineStatus = UartIn(handle->BaseAddress, UartRegister::LineStatus);
  return handle->LineStatus;
}

uint8_t UartReadModemStatus(PortHandle handle) {
  return handle->ModemStatus;
}

void UartSetComAddress(ComIndex index, uint16_t base, uint8_t irq, uint8_t vector) {
  PortStatus = 0;
  if (index >= kComPorts) return;
  ComAddressRow& row = ComAddressTable.Rows[index];
  if (base != 0) row.Base = base;
  if (irq != 0) {
    row.Irq = irq;
    if (vector == 0) {
      row.Vector =
          static_cast<uint8_t>(irq + (irq < Pic::IrqsPerController ? kFirstControllerVectors
                                                                   : kSecondControllerVectors));
    }
  }
  if (vector != 0) {
    row.Vector = vector;
    if (irq == 0) {
      row.Irq = static_cast<uint8_t>(vector - (vector <= kLastFirstControllerVector
                                                   ? kFirstControllerVectors
                                                   : kSecondControllerVectors));
    }
  }
  if (index == kCom3 || index == kCom4) Com34Mode = Com34::Keep;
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

ComAddressTableRecord ComAddressTable = kInitialComAddresses;
uint8_t Com34Mode = Com34::ByMachine;

void ComAddressTableReset() {
  ComAddressTable = kInitialComAddresses;
  Com34Mode = Com34::ByMachine;
}

ComAddressRow ComAddressForOpen(ComIndex index) {
  const ComAddressRow row = ComAddressTable.Rows[index];
  if (index != kCom3 && index != kCom4) return row;
  const ComAddressRow* set = nullptr;
  if (Com34Mode == Com34::AlwaysPs2) set = kPs2Com34;
  if (Com34Mode == Com34::AlwaysAt) set = kAtCom34;
  if (Com34Mode == Com34::ByMachine) set = IsPs2Machine() ? kPs2Com34 : kAtCom34;
  return set != nullptr ? set[index - kCom3] : row;
}

bool IsPs2Machine() {
  if (PcBiosModelByte() > kPs2ModelByte) return false;
  uint8_t table[kConfigBytes] = {};
  if (!PcSystemConfigTable(table, kConfigBytes)) return false;
  const uint8_t model = table[kConfigModel];
  const uint8_t submodel = table[kConfigSubmodel];
  if (submodel & kSubmodelNotPs2) return false;
  if (model < kPs2ModelByte) return true;
  return model == kPs2ModelByte && submodel > kLastAtSubmodel;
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
  if (!FifoBitsSet(before)) {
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
  return FifoBitsSet(UartIn(base, UartRegister::InterruptId));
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

void InstallUartDriver() {
  PortDriver = kUartDriver;
}

void UartDriverStart() {
  UartEntryPointsStart();
}

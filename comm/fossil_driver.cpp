#include "comm/fossil_driver.h"

#include "comm/open_port_table.h"
#include "comm/port_driver_table.h"
#include "comm/uart_registers.h"
#include "runtime/heap.h"

PcRegisters FossilRegisters = {};

void FossilCall() {
  PcInt14(&FossilRegisters);
}

namespace {

constexpr uint16_t kNoRing = 65535;
// The flow control a FOSSIL offers: RTS holds the input back, CTS gates the output.
constexpr uint16_t kFlowRtsAndCts = FlowOption::RtsHoldsInput | FlowOption::CtsGatesOutput;
// A FOSSIL port always reports 8 data bits, no parity and 1 stop bit.
constexpr uint8_t kFossilDataBits = 8;
constexpr uint8_t kFossilStopBits = 1;

// A request for the port: AH the function, AL `al`, DX the port; the other registers as
// the previous request left them unless the caller sets them.
void Request(ComIndex index, uint8_t function, uint8_t al = 0) {
  FossilRegisters.ax = static_cast<uint16_t>((function << 8) | al);
  FossilRegisters.dx = index;
  FossilCall();
}

// The line and modem status in AX (as 01h and 03h return it) copied into the record.
void KeepStatus(PortHandle handle) {
  handle->ModemStatus = PcLowByte(FossilRegisters.ax);
  handle->LineStatus = PcHighByte(FossilRegisters.ax);
}

// 03h: the line and modem status copied into the record.
void ReadStatus(PortHandle handle) {
  Request(handle->ComIndex, FossilFunction::Status);
  KeepStatus(handle);
}

// 1Bh into `block` (kFossilInfoRequest bytes, filled with FFh first); AX bytes were copied.
void ReadInfo(PortHandle handle, uint8_t* block) {
  for (uint8_t i = 0; i < kFossilInfoRequest; ++i) block[i] = kFossilInfoUnfilled;
  FossilRegisters.cx = kFossilInfoRequest;
  FossilRegisters.esDi = block;
  Request(handle->ComIndex, FossilFunction::DriverInfo);
}

uint16_t InfoWord(const uint8_t* block, uint8_t offset) {
  return static_cast<uint16_t>(block[offset] | (block[offset + 1] << 8));
}

void FossilGetLine(PortHandle handle, int32_t& baud, uint8_t& parity, uint8_t& dataBits,
                   uint8_t& stopBits, bool fromHardware) {
  if (fromHardware) {
    uint8_t block[kFossilInfoRequest];
    ReadInfo(handle, block);
    handle->BaudRate = FossilRateOfCode(block[FossilInfo::RateCode]);
    handle->Parity = PortParity::None;
    handle->DataBits = kFossilDataBits;
    handle->StopBits = kFossilStopBits;
  }
  baud = handle->BaudRate;
  parity = handle->Parity;
  dataBits = handle->DataBits;
  stopBits = handle->StopBits;
}

void FossilClose(PortHandle& handle) {
  PortStatus = 0;
  if (handle == nullptr) return;
  // The deinitialise request is made ready but not issued: the resident driver keeps the
  // port, its DTR and whatever is still in its output buffer, so the caller stays on line
  // for the host and every byte already sent still leaves.
  FossilRegisters.ax = static_cast<uint16_t>(FossilFunction::Deinitialise << 8);
  FossilRegisters.dx = handle->ComIndex;
  PortRecord* record = handle;
  OpenPortEntry(record->TableSlot) = nullptr;
  handle = nullptr;
  HeapRelease(record);
}

void FossilOpen(PortHandle& handle, ComIndex index, uint16_t, uint16_t) {
  PortStatus = 0;
  FossilRegisters.bx = 0;
  Request(index, FossilFunction::Initialise);
  if (FossilRegisters.ax != kFossilSignature) {
    PortStatus = PortError::NoFossil;
    return;
  }
  auto* record = static_cast<PortRecord*>(HeapAllocate(sizeof(PortRecord)));
  if (record == nullptr) {
    handle = nullptr;
    PortStatus = PortError::NoMemory;
    return;
  }
  const uint8_t entry = OpenPortFreeEntry(kFirstFossilEntry);
  if (entry == 0) {
    HeapRelease(record);
    handle = nullptr;
    PortStatus = PortError::NoTableEntry;
    return;
  }
  *record = PortRecord{};
  record->ComIndex = index;
  record->TableSlot = entry;
  record->Options = PortOption::FossilDefaults;
  record->TxIdle = true;
  record->Buffered = false;
  record->InSize = kNoRing;
  record->OutSize = kNoRing;
  record->CloseHook = FossilClose;
  record->ErrorHook = PortDefaultErrorHook;
  record->ErrorData = nullptr;
  record->AbortHook = PortDefaultAbortHook;
  record->ReduceCodes = false;
  OpenPortEntry(entry) = record;
  handle = record;
  FossilGetLine(handle, record->BaudRate, record->Parity, record->DataBits, record->StopBits, true);
}

// The rate's baud code; false when the FOSSIL has none for it.
bool RateCodeOf(int32_t baud, uint8_t& code) {
  for (uint8_t c = 0; c < kFossilRateCodes; ++c) {
    if (kFossilRateOfCode[c] == baud) {
      code = c;
      return true;
    }
  }
  return false;
}

// Not called by this system: 00h with the rate's code; a FOSSIL port always runs 8N1.
void FossilSetLine(PortHandle handle, int32_t baud, uint8_t, uint8_t, uint8_t) {
  uint8_t code;
  if (!RateCodeOf(baud, code)) {
    PortStatus = PortError::NotSupported;
    return;
  }
  Request(handle->ComIndex, FossilFunction::SetRate,
          static_cast<uint8_t>((code << kFossilRateShift) | kFossilLine8N1));
  handle->BaudRate = baud;
}

void FossilOpenWithLine(PortHandle& handle, ComIndex index, int32_t baud, uint8_t parity,
                        uint8_t dataBits, uint8_t stopBits, uint16_t inSize, uint16_t outSize) {
  FossilOpen(handle, index, inSize, outSize);
  if (PortStatus == 0) FossilSetLine(handle, baud, parity, dataBits, stopBits);
}

void FossilSetDtrRts(PortHandle handle, bool dtr, bool rts) {
  // RTS is only recorded: a FOSSIL has no request for it.
  Request(handle->ComIndex, FossilFunction::SetDtr, dtr ? 1 : 0);
  handle->ModemControl = static_cast<uint8_t>((handle->ModemControl & ~(Mcr::Dtr | Mcr::Rts)) |
                                              (dtr ? Mcr::Dtr : 0) | (rts ? Mcr::Rts : 0));
}

void FossilGetDtrRts(PortHandle handle, bool& dtr, bool& rts) {
  dtr = (handle->ModemControl & Mcr::Dtr) != 0;
  rts = (handle->ModemControl & Mcr::Rts) != 0;
}

bool FossilHasInput(PortHandle handle) {
  ReadStatus(handle);
  return (handle->LineStatus & FossilStatus::InputReady) != 0;
}

// Not called by this system: the next received byte, 0 when none waits (so that the
// FOSSIL's receive never waits).
uint8_t FossilReadByte(PortHandle handle) {
  if (!FossilHasInput(handle)) return 0;
  Request(handle->ComIndex, FossilFunction::ReceiveWait);
  return PcLowByte(FossilRegisters.ax);
}

uint8_t FossilPeekByte(PortHandle handle) {
  Request(handle->ComIndex, FossilFunction::Peek);
  return FossilRegisters.ax == kFossilNoByte ? 0 : PcLowByte(FossilRegisters.ax);
}

void FossilWriteByte(PortHandle handle, uint8_t value) {
  PortStatus = 0;
  if ((handle->Options & PortOption::FossilWaitingSend) != 0) {
    Request(handle->ComIndex, FossilFunction::TransmitWait, value);
    KeepStatus(handle);
    return;
  }
  Request(handle->ComIndex, FossilFunction::TransmitNoWait, value);
  if (FossilRegisters.ax == 0) PortDriver.RaiseError(handle, PortError::WriteRefused);
}

bool FossilCanWrite(PortHandle handle) {
  ReadStatus(handle);
  return (handle->LineStatus & FossilStatus::OutputRoom) != 0;
}

uint8_t FossilReadLineStatus(PortHandle handle) {
  ReadStatus(handle);
  return handle->LineStatus;
}

uint8_t FossilReadModemStatus(PortHandle handle) {
  ReadStatus(handle);
  return handle->ModemStatus;
}

// The resident driver's CTS/RTS flow control on or off; it applies its own marks.
void FossilSetHardwareFlow(PortHandle handle, bool enable, uint16_t, uint16_t, uint16_t options) {
  PortStatus = 0;
  if (enable && (options & kFlowRtsAndCts) != kFlowRtsAndCts) {
    PortDriver.RaiseError(handle, PortError::FossilFlowOptions);
    return;
  }
  Request(handle->ComIndex, FossilFunction::FlowControl,
          enable ? FossilFlow::CtsRts : FossilFlow::Off);
  handle->HwRxLines = enable ? 1 : 0;
}

// Not called by this system: XON/XOFF both ways, CTS/RTS kept as it is.
void FossilSetSoftwareFlow(PortHandle handle, bool enable) {
  uint8_t al = handle->HwRxLines != 0 ? FossilFlow::CtsRts : FossilFlow::Off;
  if (enable)
    al = static_cast<uint8_t>(al | FossilFlow::XonXoffTransmit | FossilFlow::XonXoffReceive);
  Request(handle->ComIndex, FossilFunction::FlowControl, al);
}

void FossilBufferCounts(PortHandle handle, uint16_t& inCount, uint16_t& outCount) {
  uint8_t block[kFossilInfoRequest];
  ReadInfo(handle, block);
  inCount = static_cast<uint16_t>(InfoWord(block, FossilInfo::InSize) -
                                  InfoWord(block, FossilInfo::InFree));
  outCount = static_cast<uint16_t>(InfoWord(block, FossilInfo::OutSize) -
                                   InfoWord(block, FossilInfo::OutFree));
}

void FossilFlushBuffers(PortHandle handle, bool flushIn, bool flushOut) {
  if (flushIn) Request(handle->ComIndex, FossilFunction::PurgeInput);
  if (flushOut) Request(handle->ComIndex, FossilFunction::PurgeOutput);
}

// The resident driver owns the UART: nothing to start, switch, save or restore here. (The
// UART driver's transmitter start would write to the port's base, which is 0 here.)
void FossilKickNothing(PortHandle) {}
void FossilSwitchNothing(PortHandle, bool) {}
void FossilSaveNothing(PortHandle, UartSaveArea&) {}
void FossilRestoreNothing(PortHandle, const UartSaveArea&) {}
void FossilSetComAddress(ComIndex, uint16_t, uint8_t, uint8_t) {}
bool FossilNoState(PortHandle) {
  return false;
}
// A break and XON/XOFF characters on request are not offered.
void FossilSendBreak(PortHandle) {
  PortStatus = PortError::NotSupported;
}
void FossilSoftwareFlowControl(PortHandle, bool) {
  PortStatus = PortError::NotSupported;
}

// One entry per slot, numbered as in PortDriverTable.
constexpr PortDriverTable kFossilDriver = {
    FossilOpenWithLine,         // 1
    FossilOpen,                 // 2
    FossilClose,                // 3
    FossilSetLine,              // 4
    FossilGetLine,              // 5
    FossilSetDtrRts,            // 6
    FossilGetDtrRts,            // 7
    FossilReadByte,             // 8
    FossilPeekByte,             // 9
    FossilWriteByte,            // 10
    FossilKickNothing,          // 11
    FossilHasInput,             // 12
    FossilCanWrite,             // 13
    FossilSendBreak,            // 14
    FossilSwitchNothing,        // 15
    FossilSwitchNothing,        // 16
    FossilSaveNothing,          // 17
    FossilRestoreNothing,       // 18
    PortRaiseErrorCommon,       // 19
    FossilReadLineStatus,       // 20
    FossilReadModemStatus,      // 21
    FossilSetHardwareFlow,      // 22
    FossilNoState,              // 23
    FossilSetSoftwareFlow,      // 24
    FossilNoState,              // 25
    FossilSoftwareFlowControl,  // 26
    FossilBufferCounts,         // 27
    FossilFlushBuffers,         // 28
    FossilSetComAddress,        // 29
};

}  // namespace

void InstallFossilDriver() {
  PortDriver = kFossilDriver;
}

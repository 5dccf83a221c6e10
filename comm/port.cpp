#include "comm/port.h"

#include "comm/tick_timer.h"
#include "comm/uart_registers.h"
#include "pc/cpu.h"

namespace {

// The record keeps the modem and line status in the UART's layouts, whatever the driver.
constexpr uint8_t kKeepAll = 0xFF;
constexpr uint8_t kStartBits = 1;
// Bytes a UART holds on their way out without its FIFO: holding and shift register.
constexpr uint32_t kInUart = 2;

// The bits of one character on the line: start, data, parity, stop.
uint32_t FrameBits(const PortRecord& port) {
  return kStartBits + port.DataBits + (port.Parity != PortParity::None ? 1 : 0) + port.StopBits;
}

// After a drain loop: a timeout or an abort is raised with its code plus 10000.
void RaiseDrainResult(PortHandle handle) {
  const uint16_t reduced = static_cast<uint16_t>(PortStatus % PortError::Raised);
  if (reduced == PortError::DrainTimeout || reduced == PortError::DrainAborted)
    PortRaiseError(handle, static_cast<uint16_t>(reduced + PortError::Raised));
}

bool DrainStopsFor(PortHandle handle, const TickTimer& timer) {
  if (TimerExpired(timer)) {
    PortStatus = PortError::DrainTimeout;
  } else if (handle->AbortHook()) {
    PortStatus = PortError::DrainAborted;
  }
  return PortStatus != 0;
}

// One round of the exit's wait: the rest of the time slice goes to a multitasker (the
// bytes leave through the interrupt side meanwhile, so a slow line is not waited on by
// spinning), then either timer or the abort hook may end the wait.
bool WhileSendingStops(PortHandle handle, const TickTimer& limit, const TickTimer& stall) {
  PcReleaseTimeSlice();
  return DrainStopsFor(handle, limit) || DrainStopsFor(handle, stall);
}

// A line's level as ModemControl has it.
bool LineOn(PortHandle handle, uint8_t line) {
  return (handle->ModemControl & line) != 0;
}

}  // namespace

// An empty handle is no port: the operations below answer for it as for a port with nothing
// connected and never hand it to a driver, as both drivers read the record behind it.

void PortSetDtr(PortHandle handle, bool on) {
  if (handle == nullptr) return;
  PortSetDtrRts(handle, on, LineOn(handle, Mcr::Rts));
}

void PortSetRts(PortHandle handle, bool on) {
  if (handle == nullptr) return;
  PortSetDtrRts(handle, LineOn(handle, Mcr::Dtr), on);
}

void PortHardwareFlowOn(PortHandle handle, uint16_t fullMark, uint16_t resumeMark,
                        uint16_t options) {
  if (handle == nullptr) return;
  PortDriver.SetHardwareFlow(handle, true, fullMark, resumeMark, options);
}

void PortFlushInput(PortHandle handle) {
  if (handle == nullptr) return;
  PortDriver.FlushBuffers(handle, true, false);
}

uint8_t PortModemStatus(PortHandle handle, uint8_t keepMask) {
  if (handle == nullptr) return 0;
  bool wereOn = PcInterruptsOff();
  handle->ModemStatus = PortDriver.ReadModemStatus(handle);
  PcInterruptsRestore(wereOn);
  const uint8_t result = handle->ModemStatus;
  wereOn = PcInterruptsOff();
  handle->ModemStatus = static_cast<uint8_t>(handle->ModemStatus & keepMask);
  PcInterruptsRestore(wereOn);
  return result;
}

bool PortCarrierPresent(PortHandle handle) {
  return (PortModemStatus(handle, kKeepAll) & Msr::Dcd) != 0;
}

bool PortTransmitterEmpty(PortHandle handle) {
  if (handle == nullptr) return true;
  handle->LineStatus = PortDriver.ReadLineStatus(handle);
  return (handle->LineStatus & Lsr::TransmitterEmpty) != 0;
}

void PortDrainOutput(PortHandle handle, uint16_t ticks) {
  PortStatus = 0;
  if (handle == nullptr) return;
  TickTimer timer;
  TimerStart(timer, ticks);
  while (PortStatus == 0 && handle->OutCount > 0) {
    if (DrainStopsFor(handle, timer)) break;
  }
  RaiseDrainResult(handle);
}

void PortDrainWhileSending(PortHandle handle, uint16_t ticks, uint16_t holdTicks) {
  PortStatus = 0;
  if (handle == nullptr) return;
  // The queued bytes, and the two the UART may hold already (holding and shift register),
  // with the time that flow control may hold them on top.
  TickTimer limit;
  TimerStart(limit,
             TicksForBits((handle->OutCount + kInUart) * FrameBits(*handle), handle->BaudRate) +
                 static_cast<int32_t>(ticks) + static_cast<int32_t>(holdTicks));
  // A stall (a slow line, bytes that stopped leaving) ends the wait after `ticks` without a
  // byte leaving; on a line so slow that the last two characters (holding and shift
  // register) take longer, the stall waits for them. While flow control holds the output
  // (CTS low), the stall is `holdTicks` when that is longer.
  const int32_t lastTwo = TicksForBits(kInUart * FrameBits(*handle), handle->BaudRate) + 1;
  const int32_t stallTicks = lastTwo > ticks ? lastTwo : static_cast<int32_t>(ticks);
  const int32_t heldTicks = holdTicks > stallTicks ? static_cast<int32_t>(holdTicks) : stallTicks;
  bool wasHeld = handle->TxBlocked != 0;
  TickTimer stall;
  TimerStart(stall, wasHeld ? heldTicks : stallTicks);
  uint16_t lastCount = handle->OutCount;
  while (PortStatus == 0 && handle->OutCount > 0) {
    const bool held = handle->TxBlocked != 0;
    if (handle->OutCount != lastCount || held != wasHeld) {
      lastCount = handle->OutCount;
      wasHeld = held;
      TimerStart(stall, held ? heldTicks : stallTicks);
    }
    if (WhileSendingStops(handle, limit, stall)) break;
    // A caller who has hung up receives nothing more: no reason to wait for the bytes.
    if (!(handle->ModemStatus & Msr::Dcd)) {
      PortStatus = PortError::DrainAborted;
      break;
    }
  }
  // The last bytes are still in the UART (holding and shift register) when the ring runs
  // empty; the close's restore would cut them off. The ring's last byte moved on just now.
  if (handle->OutCount != lastCount) TimerStart(stall, stallTicks);
  while (PortStatus == 0 && !PortTransmitterEmpty(handle)) {
    if (WhileSendingStops(handle, limit, stall)) break;
  }
  RaiseDrainResult(handle);
}

void PortOptionsOn(PortHandle handle, uint16_t bits) {
  if (handle == nullptr) return;
  handle->Options = static_cast<uint16_t>(handle->Options | (bits & ~PortOption::Protected));
}

void PortOptionsOff(PortHandle handle, uint16_t bits) {
  if (handle == nullptr) return;
  handle->Options = static_cast<uint16_t>(handle->Options & ~(bits & ~PortOption::Protected));
}

bool PortOptionsTest(PortHandle handle, uint16_t bits) {
  return handle != nullptr && (handle->Options & bits) == bits;
}

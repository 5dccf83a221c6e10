// The port record: one per open port, shared by the foreground and, for UART ports, the
// interrupt handler; its handle, option bits and the UART state saved at open.
#pragma once

#include <stdint.h>

#include "pc/cpu.h"

// COM1..COM8 as 0..7.
using ComIndex = uint8_t;

struct PortRecord;
// A reference to an open port; empty (nullptr) when no port is open.
using PortHandle = PortRecord*;

// The bits of PortRecord::Options.
namespace PortOption {
// Set by default and read by no operation of this system.
constexpr uint16_t Unused1 = 0x0001;
constexpr uint16_t Unused2 = 0x0002;
constexpr uint16_t Unused4 = 0x0004;
constexpr uint16_t RestoreUartAtClose = 0x0010;  // write back the UART and vector saved at open
constexpr uint16_t DropLinesAtClose = 0x0020;    // DTR, RTS and OUT2 off at close: a hang-up
constexpr uint16_t Unused40 = 0x0040;
constexpr uint16_t SecondController = 0x1000;   // the IRQ is on the second 8259 (UART)
constexpr uint16_t FossilWaitingSend = 0x2000;  // send with the FOSSIL's waiting transmit
// Set by default on FOSSIL ports and read by no operation of this system.
constexpr uint16_t FossilUnused4000 = 0x4000;
constexpr uint16_t FossilUnused8000 = 0x8000;
constexpr uint16_t UartDefaults =
    Unused1 | Unused2 | Unused4 | RestoreUartAtClose | DropLinesAtClose | Unused40;  // 0077h
// What the door sets on a FOSSIL port after the open; also in the FOSSIL's defaults.
constexpr uint16_t FossilDoorOptions = FossilWaitingSend | FossilUnused8000;  // A000h
constexpr uint16_t FossilDefaults = UartDefaults | FossilDoorOptions;         // A077h
// Bits that PortOptionsOn and PortOptionsOff never change.
constexpr uint16_t Protected = SecondController;
}  // namespace PortOption

// The options of PortSetHardwareFlow: which lines hold the input back or gate the output,
// and which of them act inverted.
namespace FlowOption {
constexpr uint16_t DtrHoldsInput = 0x01;
constexpr uint16_t RtsHoldsInput = 0x02;
constexpr uint16_t DsrGatesOutput = 0x04;
constexpr uint16_t CtsGatesOutput = 0x08;
constexpr uint16_t InvertDtr = 0x10;
constexpr uint16_t InvertRts = 0x20;
constexpr uint16_t InvertDsr = 0x40;
constexpr uint16_t InvertCts = 0x80;
}  // namespace FlowOption

// Line parity, as PortGetLine reports it.
namespace PortParity {
constexpr uint8_t None = 0;
constexpr uint8_t Odd = 1;
constexpr uint8_t Even = 2;
constexpr uint8_t Mark = 3;
constexpr uint8_t Space = 4;
}  // namespace PortParity

// The UART as found at open: registers, the interrupt vector of the port's IRQ and that
// IRQ's bit in its controller's mask.
struct UartSaveArea {
  uint8_t Ier = 0;
  uint8_t Mcr = 0;
  uint8_t Lcr = 0;
  uint8_t Dll = 0;
  uint8_t Dlm = 0;
  uint8_t FifoState = 0;  // IIR after a type probe; taken only on a 16550A
  PcVector Vector = 0;
  bool IrqMasked = true;  // taken by the open only; the save step leaves it
};

using PortCloseHook = void (*)(PortHandle& handle);
using PortErrorHook = void (*)(void* data, uint16_t& code);
using PortAbortHook = bool (*)();

struct PortRecord {
  uint16_t BaseAddress;
  uint16_t Options;
  uint16_t InSize;
  uint16_t InCount;
  uint16_t OutSize;
  uint16_t OutCount;
  uint16_t InOverflow;
  uint16_t HwFullMark;
  uint16_t HwResumeMark;
  int32_t BaudRate;
  // Rings: the interrupt side writes at InHead and sends from OutTail; the foreground
  // writes at OutHead. Each position wraps to its buffer's start at the end.
  uint8_t* InBuffer;
  uint8_t* InHead;
  uint8_t* InTail;
  uint8_t* InEnd;
  uint8_t* OutBuffer;
  uint8_t* OutHead;
  uint8_t* OutTail;
  uint8_t* OutEnd;
  ::ComIndex ComIndex;
  uint8_t VectorNumber;
  uint8_t IrqNumber;
  uint8_t TableSlot;  // 1..36 in OpenPortTable
  uint8_t IsrSlot;    // 1..8, the UART interrupt entry point
  uint8_t ModemStatus;
  uint8_t ModemControl;
  uint8_t LineStatus;
  uint8_t LineControl;
  bool TxIdle;
  bool Buffered;
  bool ThreActive;
  bool Is8250B;
  uint8_t Parity;
  uint8_t DataBits;
  uint8_t StopBits;
  uint8_t TxBlocked;  // 0 not held, 1 held by hardware flow control
  uint8_t HwWatchLevels;
  uint8_t HwWatchMask;
  uint8_t HwRxNormal;
  uint8_t HwRxLines;
  bool HwRxHeld;
  bool ReduceCodes;
  PortCloseHook CloseHook;
  PortErrorHook ErrorHook;
  void* ErrorData;
  PortAbortHook AbortHook;
  UartSaveArea SavedUart;
};

// The hooks a port gets at open: an error hook that does nothing, an abort hook that
// never aborts.
void PortDefaultErrorHook(void* data, uint16_t& code);
bool PortDefaultAbortHook();

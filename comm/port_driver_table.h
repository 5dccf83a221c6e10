// The port operation table: 29 slots that a driver's install operation fills. The door
// core calls the serial layer only through these slots and the convenience operations of
// port.h, so it never learns which driver is active. Slots marked "unused" are not called
// by this system; each driver still fills them.
#pragma once

#include <stdint.h>

#include "comm/port_record.h"

struct PortDriverTable {
  // 1 (unused) opens with the given line settings.
  void (*OpenWithLine)(PortHandle& handle, ComIndex index, int32_t baud, uint8_t parity,
                       uint8_t dataBits, uint8_t stopBits, uint16_t inSize, uint16_t outSize);
  // 2 opens keeping the line settings found on the port; handle empty on failure.
  void (*Open)(PortHandle& handle, ComIndex index, uint16_t inSize, uint16_t outSize);
  // 3 gives the port back and releases its record; an empty handle does nothing.
  void (*Close)(PortHandle& handle);
  // 4 (unused) sets the line.
  void (*SetLine)(PortHandle handle, int32_t baud, uint8_t parity, uint8_t dataBits,
                  uint8_t stopBits);
  // 5 the line settings, from the record or read from the port into the record.
  void (*GetLine)(PortHandle handle, int32_t& baud, uint8_t& parity, uint8_t& dataBits,
                  uint8_t& stopBits, bool fromHardware);
  // 6, 7 the DTR and RTS lines.
  void (*SetDtrRts)(PortHandle handle, bool dtr, bool rts);
  void (*GetDtrRts)(PortHandle handle, bool& dtr, bool& rts);
  // 8, 9 (unused) take or look at the next received byte (0 when none).
  uint8_t (*ReadByte)(PortHandle handle);
  uint8_t (*PeekByte)(PortHandle handle);
  // 10 queues or sends one byte.
  void (*WriteByte)(PortHandle handle, uint8_t value);
  // 11 starts sending from the output ring when the transmitter is idle.
  void (*KickTransmitter)(PortHandle handle);
  // 12 (unused) a received byte waits.
  bool (*HasInput)(PortHandle handle);
  // 13 one more byte can be written now.
  bool (*CanWrite)(PortHandle handle);
  // 14 (unused) sends a break.
  void (*SendBreak)(PortHandle handle);
  // 15, 16 the port's interrupts on (vector set) and off (vector restored).
  void (*EnableInterrupts)(PortHandle handle, bool setVector);
  void (*DisableInterrupts)(PortHandle handle, bool restoreVector);
  // 17, 18 the UART's registers and vector saved and written back.
  void (*SaveUart)(PortHandle handle, UartSaveArea& area);
  void (*RestoreUart)(PortHandle handle, const UartSaveArea& area);
  // 19 PortStatus := code, through the port's error hook.
  void (*RaiseError)(PortHandle handle, uint16_t code);
  // 20 a fresh line status, also kept in LineStatus.
  uint8_t (*ReadLineStatus)(PortHandle handle);
  // 21 the modem status.
  uint8_t (*ReadModemStatus)(PortHandle handle);
  // 22 RTS/DTR holding the input back, CTS/DSR gating the output.
  void (*SetHardwareFlow)(PortHandle handle, bool enable, uint16_t fullMark, uint16_t resumeMark,
                          uint16_t options);
  // 23 (unused) the input is being held back.
  bool (*HardwareFlowState)(PortHandle handle);
  // 24..26 (unused) XON/XOFF flow control: set, state, and send XON (true) or XOFF.
  void (*SetSoftwareFlow)(PortHandle handle, bool enable);
  bool (*SoftwareFlowState)(PortHandle handle);
  void (*SoftwareFlowControl)(PortHandle handle, bool on);
  // 27 (unused) bytes waiting in the rings.
  void (*BufferCounts)(PortHandle handle, uint16_t& inCount, uint16_t& outCount);
  // 28 discards buffered bytes.
  void (*FlushBuffers)(PortHandle handle, bool flushIn, bool flushOut);
  // 29 changes the UART driver's address table for later opens.
  void (*SetComAddress)(ComIndex index, uint16_t base, uint8_t irq, uint8_t vector);
};

// The active driver's operations.
extern PortDriverTable PortDriver;

// The result of the last port operation; 0 for success.
extern uint16_t PortStatus;

// The codes left in PortStatus.
namespace PortError {
constexpr uint16_t NoMemory = 8;
constexpr uint16_t NoTableEntry = 2900;   // no free OpenPortTable entry or entry point
constexpr uint16_t WriteRefused = 12921;  // output full or transmitter busy: byte dropped
constexpr uint16_t DrainTimeout = 2923;
constexpr uint16_t DrainAborted = 2926;
constexpr uint16_t NoFossil = 2950;
constexpr uint16_t BadBufferSize = 8901;
constexpr uint16_t FossilFlowOptions = 8904;
constexpr uint16_t NoDriver = 8905;  // every operation of the null driver
constexpr uint16_t NoUart = 8906;
constexpr uint16_t NotSupported = 8907;  // an unused slot that the driver does not offer
constexpr uint16_t BadFlowMarks = 18901;
constexpr uint16_t NoFlowOptions = 18904;
// Codes from here on are raised through PortRaiseError.
constexpr uint16_t Raised = 10000;
}  // namespace PortError

// The raise step that every driver puts in slot 19: PortStatus := code; the error hook
// (when not the default) gets a copy; ReduceCodes then keeps the code below 10000.
void PortRaiseErrorCommon(PortHandle handle, uint16_t code);

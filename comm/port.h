// The serial layer as the door core uses it: the table's operations by name, and the
// convenience operations built on them. Every operation reaches the installed driver
// through PortDriverTable and leaves its result in PortStatus.
#pragma once

#include <stdint.h>

#include "comm/com_address_table.h"
#include "comm/fossil_driver.h"
#include "comm/null_driver.h"
#include "comm/port_driver_table.h"
#include "comm/port_record.h"
#include "comm/uart_probe.h"
#include "comm/uart_setup.h"

inline void PortOpen(PortHandle& handle, ComIndex index, uint16_t inSize, uint16_t outSize) {
  PortDriver.Open(handle, index, inSize, outSize);
}
inline void PortClose(PortHandle& handle) {
  PortDriver.Close(handle);
}
inline void PortSetDtrRts(PortHandle handle, bool dtr, bool rts) {
  PortDriver.SetDtrRts(handle, dtr, rts);
}
inline void PortWriteByte(PortHandle handle, uint8_t value) {
  PortDriver.WriteByte(handle, value);
}
inline bool PortCanWrite(PortHandle handle) {
  return PortDriver.CanWrite(handle);
}
inline void PortRaiseError(PortHandle handle, uint16_t code) {
  PortDriver.RaiseError(handle, code);
}
inline void PortSetComAddress(ComIndex index, uint16_t base, uint8_t irq, uint8_t vector) {
  PortDriver.SetComAddress(index, base, irq, vector);
}

// DTR set, RTS kept as ModemControl has it (and the other way round).
void PortSetDtr(PortHandle handle, bool on);
void PortSetRts(PortHandle handle, bool on);
void PortHardwareFlowOn(PortHandle handle, uint16_t fullMark, uint16_t resumeMark,
                        uint16_t options);
void PortFlushInput(PortHandle handle);
// The modem status in the MSR's layout; then the delta bits outside `keepMask` are cleared.
uint8_t PortModemStatus(PortHandle handle, uint8_t keepMask);
// DCD as the last modem-status interrupt (or the open) recorded it.
bool PortCarrierPresent(PortHandle handle);
// A fresh line status says both the holding and the shift register are empty.
bool PortTransmitterEmpty(PortHandle handle);
// Polls until the output ring is empty, at most `ticks` BIOS ticks (DrainTimeout) or until
// the abort hook says so (DrainAborted).
void PortDrainOutput(PortHandle handle, uint16_t ticks);
// Waits while queued bytes keep leaving, and then for the UART's transmitter to empty: at
// most the time they need at the port's line rate plus `ticks` and `holdTicks`, no longer
// than `ticks` (or two characters' time when that is longer) without a byte leaving, or
// than `holdTicks` of one hold while flow control holds the output, and not once the
// carrier is gone (DrainAborted). Ends as PortDrainOutput does.
void PortDrainWhileSending(PortHandle handle, uint16_t ticks, uint16_t holdTicks);
void PortOptionsOn(PortHandle handle, uint16_t bits);
void PortOptionsOff(PortHandle handle, uint16_t bits);
bool PortOptionsTest(PortHandle handle, uint16_t bits);

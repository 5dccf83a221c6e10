// The serial layer's port operations as the door core uses them. Every operation leaves
// its result code in PortStatus (0 for success).
#pragma once

#include <stdint.h>

struct PortRecord;
// A reference to an open port; empty (nullptr) when no port is open.
using PortHandle = PortRecord*;
using ComIndex = uint8_t;

namespace PortError {
constexpr uint16_t NoDriver = 8905;  // every operation of the null driver
}  // namespace PortError

extern uint16_t PortStatus;

// Fills the operation table with the driver that answers every call with NoDriver.
void InstallNullDriver();

void PortOpen(PortHandle& handle, ComIndex index, uint16_t inSize, uint16_t outSize);
void PortClose(PortHandle& handle);
bool PortCarrierPresent(PortHandle handle);
bool PortCanWrite(PortHandle handle);
void PortWriteByte(PortHandle handle, uint8_t value);
bool PortTransmitterEmpty(PortHandle handle);
void PortDrainOutput(PortHandle handle, uint16_t ticks);
void PortFlushInput(PortHandle handle);
void PortSetDtr(PortHandle handle, bool on);
void PortSetRts(PortHandle handle, bool on);
void PortHardwareFlowOn(PortHandle handle, uint16_t fullMark, uint16_t resumeMark,
                        uint16_t options);
void PortOptionsOn(PortHandle handle, uint16_t bits);
void PortOptionsOff(PortHandle handle, uint16_t bits);
bool PortOptionsTest(PortHandle handle, uint16_t bits);

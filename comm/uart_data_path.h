// The UART driver's moving half, foreground side: bytes into the output ring, the
// transmit start, RTS/CTS flow control and the flushes; the table slots of the data path.
#pragma once

#include <stdint.h>

#include "comm/port_record.h"

// The smallest ring the open accepts, and so the lowest mark of the input flow control.
constexpr uint16_t kUartSmallestRing = 10;

void UartWriteByte(PortHandle handle, uint8_t value);
bool UartCanWrite(PortHandle handle);
void UartKickTransmitter(PortHandle handle);
// Sends the byte at OutTail when flow control lets it (from the foreground with interrupts
// held off, or from the interrupt handler).
void UartTransmitStart(PortRecord& port);
void UartSetHardwareFlow(PortHandle handle, bool enable, uint16_t fullMark, uint16_t resumeMark,
                         uint16_t options);
void UartFlushBuffers(PortHandle handle, bool flushIn, bool flushOut);

// The slots this system never calls: reading, the input test, the flow-control queries,
// XON/XOFF and the buffer counts.
uint8_t UartReadByte(PortHandle handle);
uint8_t UartPeekByte(PortHandle handle);
bool UartHasInput(PortHandle handle);
bool UartHardwareFlowState(PortHandle handle);
void UartSetSoftwareFlow(PortHandle handle, bool enable);
bool UartSoftwareFlowState(PortHandle handle);
void UartSoftwareFlowControl(PortHandle handle, bool on);
void UartBufferCounts(PortHandle handle, uint16_t& inCount, uint16_t& outCount);

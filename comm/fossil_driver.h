// The FOSSIL driver: every port operation passed to a FOSSIL driver already resident in
// the machine, through interrupt 14h with one register block. The resident driver does
// the buffering, the interrupts and the flow control; this driver keeps no rings.
#pragma once

#include <stdint.h>

#include "pc/cpu.h"

// Interrupt 14h functions (AH); DX is the port, 0 for COM1.
namespace FossilFunction {
constexpr uint8_t SetRate = 0x00;
constexpr uint8_t TransmitWait = 0x01;
constexpr uint8_t ReceiveWait = 0x02;
constexpr uint8_t Status = 0x03;
constexpr uint8_t Initialise = 0x04;
constexpr uint8_t Deinitialise = 0x05;
constexpr uint8_t SetDtr = 0x06;
constexpr uint8_t PurgeOutput = 0x09;
constexpr uint8_t PurgeInput = 0x0A;
constexpr uint8_t TransmitNoWait = 0x0B;
constexpr uint8_t Peek = 0x0C;
constexpr uint8_t FlowControl = 0x0F;
constexpr uint8_t DriverInfo = 0x1B;
}  // namespace FossilFunction

// 04h answers this in AX when a FOSSIL serves the port.
constexpr uint16_t kFossilSignature = 0x1954;
// 0Ch answers this in AX when no byte waits.
constexpr uint16_t kFossilNoByte = 0xFFFF;

// 03h (and 01h): AH is the line status and AL the modem status, in the UART's layouts.
namespace FossilStatus {
constexpr uint8_t InputReady = 0x01;  // AH
constexpr uint8_t OutputRoom = 0x20;  // AH
}  // namespace FossilStatus

// 0Fh: AL's flow-control bits.
namespace FossilFlow {
constexpr uint8_t Off = 0x00;
constexpr uint8_t XonXoffTransmit = 0x01;
constexpr uint8_t CtsRts = 0x02;
constexpr uint8_t XonXoffReceive = 0x08;
}  // namespace FossilFlow

// The information block of 1Bh: requested with CX = Bytes into an area of that size.
namespace FossilInfo {
constexpr uint8_t Bytes = 21;
constexpr uint8_t InSize = 0x08;    // word
constexpr uint8_t InFree = 0x0A;    // word
constexpr uint8_t OutSize = 0x0C;   // word
constexpr uint8_t OutFree = 0x0E;   // word
constexpr uint8_t RateCode = 0x12;  // baud code in bits 7..5
constexpr uint8_t Unfilled = 0xFF;  // the area's bytes before the call
}  // namespace FossilInfo

// Baud codes: bits 7..5 of the information block's rate byte and of 00h's AL.
constexpr uint8_t kFossilRateShift = 5;
constexpr uint8_t kFossilRateCodes = 8;
constexpr int32_t kFossilRateOfCode[kFossilRateCodes] = {19200, 38400, 300,  600,
                                                         1200,  2400,  4800, 9600};
// 00h's AL for 8 data bits, no parity, 1 stop bit, with the rate code in bits 7..5.
constexpr uint8_t kFossilLine8N1 = 0x03;

constexpr int32_t FossilRateOfCode(uint8_t rateByte) {
  return kFossilRateOfCode[rateByte >> kFossilRateShift];
}

// The one register block of every FOSSIL request: AH the function, DX the port.
extern PcRegisters FossilRegisters;

// Interrupt 14h with FossilRegisters, which receive the registers after the call.
void FossilCall();

// Fills every slot of PortDriverTable with the FOSSIL driver's operations, except the
// transmitter start (slot 11), which it has no use for and leaves as it was.
void InstallFossilDriver();

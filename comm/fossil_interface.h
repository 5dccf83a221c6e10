// The FOSSIL interface (FSC-0015, revision 5) as interrupt 14h carries it: function
// numbers in AH (DX the port, 0 for COM1), the status bits, the flow-control bits, the
// driver information block and the baud codes.
#pragma once

#include <stdint.h>

namespace FossilFunction {
constexpr uint8_t SetRate = 0x00;
constexpr uint8_t TransmitWait = 0x01;
constexpr uint8_t ReceiveWait = 0x02;
constexpr uint8_t Status = 0x03;
constexpr uint8_t Initialise = 0x04;
constexpr uint8_t Deinitialise = 0x05;
constexpr uint8_t SetDtr = 0x06;
constexpr uint8_t FlushOutput = 0x08;
constexpr uint8_t PurgeOutput = 0x09;
constexpr uint8_t PurgeInput = 0x0A;
constexpr uint8_t TransmitNoWait = 0x0B;
constexpr uint8_t Peek = 0x0C;
constexpr uint8_t FlowControl = 0x0F;
constexpr uint8_t DriverInfo = 0x1B;
}  // namespace FossilFunction

// 04h answers this in AX when a FOSSIL serves the port; a FOSSIL also carries it at this
// offset of its interrupt 14h entry, with its highest function number in the byte after.
constexpr uint16_t kFossilSignature = 0x1954;
constexpr uint8_t kFossilSignatureOffset = 6;
// The revision of the interface, in BH after 04h and in the information block.
constexpr uint8_t kFossilRevision = 5;
// 0Ch answers this in AX when no byte waits.
constexpr uint16_t kFossilNoByte = 0xFFFF;

// 03h (and 01h): AH is the line status and AL the modem status, in the UART's layouts.
namespace FossilStatus {
constexpr uint8_t InputReady = 0x01;    // AH: a byte waits in the input buffer
constexpr uint8_t InputOverrun = 0x02;  // AH: input was lost
constexpr uint8_t OutputRoom = 0x20;    // AH: the output buffer takes another byte
constexpr uint8_t OutputEmpty = 0x40;   // AH: the output buffer and the UART are empty
constexpr uint8_t AlwaysSet = 0x08;     // AL
constexpr uint8_t Cts = 0x10;           // AL
constexpr uint8_t Dsr = 0x20;           // AL
constexpr uint8_t Ri = 0x40;            // AL
constexpr uint8_t Dcd = 0x80;           // AL
}  // namespace FossilStatus

// 0Fh: AL's flow-control bits.
namespace FossilFlow {
constexpr uint8_t Off = 0x00;
constexpr uint8_t XonXoffTransmit = 0x01;
constexpr uint8_t CtsRts = 0x02;
constexpr uint8_t XonXoffReceive = 0x08;
}  // namespace FossilFlow

// The information block of 1Bh (ES:DI the caller's buffer, CX its size; AX the bytes
// copied).
namespace FossilInfo {
constexpr uint8_t Size = 0x00;      // word: the block's size
constexpr uint8_t Revision = 0x02;  // the interface revision the driver follows
constexpr uint8_t DriverRevision = 0x03;
constexpr uint8_t Name = 0x04;     // far pointer to an ASCIIZ name
constexpr uint8_t InSize = 0x08;   // word
constexpr uint8_t InFree = 0x0A;   // word
constexpr uint8_t OutSize = 0x0C;  // word
constexpr uint8_t OutFree = 0x0E;  // word
constexpr uint8_t ScreenWidth = 0x10;
constexpr uint8_t ScreenHeight = 0x11;
constexpr uint8_t RateCode = 0x12;  // baud code in bits 7..5, line format below
constexpr uint8_t Bytes = 0x13;
}  // namespace FossilInfo

// Baud codes: bits 7..5 of the information block's rate byte and of 00h's AL.
constexpr uint8_t kFossilRateShift = 5;
constexpr uint8_t kFossilRateCodes = 8;
constexpr int32_t kFossilRateOfCode[kFossilRateCodes] = {19200, 38400, 300,  600,
                                                         1200,  2400,  4800, 9600};
// The low bits of the rate byte and of 00h's AL: 8 data bits, no parity, 1 stop bit.
constexpr uint8_t kFossilLine8N1 = 0x03;

constexpr int32_t FossilRateOfCode(uint8_t rateByte) {
  return kFossilRateOfCode[rateByte >> kFossilRateShift];
}

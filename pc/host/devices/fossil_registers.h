// The FOSSIL interface (revision 5) as the simulated PC's FOSSILs serve it on interrupt
// 14h: function numbers in AH (DX the port, 0 for COM1), the status bits, the flow-control
// bits, the driver information block and the baud codes. Both the resident FOSSIL and the
// DOS test FOSSIL read the interface from here, never from the driver they test.
#pragma once

#include <stdint.h>

namespace host_fossil {

namespace Function {
constexpr uint8_t SetRate = 0x00;
constexpr uint8_t TransmitWait = 0x01;
constexpr uint8_t Status = 0x03;
constexpr uint8_t Initialise = 0x04;
constexpr uint8_t Deinitialise = 0x05;
constexpr uint8_t SetDtr = 0x06;  // AL 1 raises DTR, 0 lowers it
constexpr uint8_t FlushOutput = 0x08;
constexpr uint8_t PurgeOutput = 0x09;
constexpr uint8_t PurgeInput = 0x0A;
constexpr uint8_t TransmitNoWait = 0x0B;  // AX 1 when the byte was taken, 0 when not
constexpr uint8_t FlowControl = 0x0F;
constexpr uint8_t DriverInfo = 0x1B;
constexpr uint8_t Highest = DriverInfo;  // BL after 04h, and the byte after the signature
}  // namespace Function

// 04h answers this in AX; the interrupt 14h entry carries it at kSignatureOffset, with the
// highest function number in the byte after.
constexpr uint16_t kSignature = 0x1954;
constexpr uint8_t kSignatureOffset = 6;
// The interface revision: BH after 04h, and in the information block.
constexpr uint8_t kRevision = 5;

// 01h and 03h: AH is the buffers' status, AL the modem lines in the UART's MSR layout.
namespace Status {
constexpr uint8_t InputReady = 0x01;    // AH bit 0: a byte waits in the input buffer
constexpr uint8_t InputOverrun = 0x02;  // AH bit 1: input was lost
constexpr uint8_t OutputRoom = 0x20;    // AH bit 5: the output buffer takes another byte
constexpr uint8_t OutputEmpty = 0x40;   // AH bit 6: the output buffer and the UART are empty
constexpr uint8_t AlwaysSet = 0x08;     // AL bit 3, for null-modem links without DCD
constexpr uint8_t Cts = 0x10;
constexpr uint8_t Dsr = 0x20;
constexpr uint8_t Ri = 0x40;
constexpr uint8_t Dcd = 0x80;  // AL bit 7
constexpr uint8_t ModemLines = Cts | Dsr | Ri | Dcd;
}  // namespace Status

// 0Fh: AL's flow-control bits.
namespace Flow {
constexpr uint8_t XonXoffTransmit = 0x01;
constexpr uint8_t CtsRts = 0x02;
constexpr uint8_t XonXoffReceive = 0x08;
}  // namespace Flow

// 1Bh's information block (ES:DI the caller's buffer, CX its size; AX the bytes copied):
// offsets of its fields, words low byte first.
namespace Info {
constexpr uint8_t Size = 0x00;            // word: the block's size in bytes
constexpr uint8_t Revision = 0x02;        // the interface revision the driver follows
constexpr uint8_t DriverRevision = 0x03;  // the driver's own revision
constexpr uint8_t Name = 0x04;            // far pointer (offset, segment) to an ASCIIZ name
constexpr uint8_t InSize = 0x08;          // word
constexpr uint8_t InFree = 0x0A;          // word
constexpr uint8_t OutSize = 0x0C;         // word
constexpr uint8_t OutFree = 0x0E;         // word
constexpr uint8_t ScreenWidth = 0x10;
constexpr uint8_t ScreenHeight = 0x11;
constexpr uint8_t Rate = 0x12;  // baud code in bits 7..5, line format in bits 4..0
constexpr uint8_t Bytes = 0x13;
}  // namespace Info

// The baud codes of 00h's AL and of the block's rate byte, bits 7..5; bits 4..0 the line
// format as the BIOS's function 00h has it (03h: 8 data bits, no parity, 1 stop bit).
constexpr uint8_t kRateShift = 5;
constexpr uint8_t kRateCodes = 8;
constexpr uint32_t kRateOfCode[kRateCodes] = {19200, 38400, 300, 600, 1200, 2400, 4800, 9600};
constexpr uint8_t kSlowestCode = 2;  // 300
constexpr uint8_t kLineFormatMask = 0x1F;
constexpr uint8_t kLine8N1 = 0x03;

constexpr uint32_t RateOfCode(uint8_t rateByte) {
  return kRateOfCode[rateByte >> kRateShift];
}

// The code of the highest listed rate that `baud` reaches (300's code below 300), so a
// line faster than 38400 reports 38400.
constexpr uint8_t RateCodeReached(uint32_t baud) {
  uint8_t best = kSlowestCode;
  for (uint8_t code = 0; code < kRateCodes; ++code)
    if (kRateOfCode[code] <= baud && kRateOfCode[code] > kRateOfCode[best]) best = code;
  return best;
}

constexpr uint8_t RateByte(uint32_t baud, uint8_t lineFormat) {
  return static_cast<uint8_t>((RateCodeReached(baud) << kRateShift) |
                              (lineFormat & kLineFormatMask));
}

}  // namespace host_fossil

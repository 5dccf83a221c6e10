// FOSCHECK <check> [count]: calls interrupt 14h on COM1 as a FOSSIL user does and writes
// what came back into FOSCHECK.TXT, one "<name> <hex>..." line per call, for the DOSBox
// tests of VXFOSSIL.COM.
//   info        the entry's signature, 04h on COM1, COM2 and port 4, 03h, 1Bh (whole and
//               cut short), 0Bh, 01h, 09h, 0Ah, 0Fh and 06h
//   send <n>    once a call was answered (ANSWER.EXE), sends n bytes of the
//               pattern 00h, 01h, ... FFh, 00h, ... without 2Bh ("+", which DOSBox's modem
//               takes for its escape), through 01h, then waits until they have left
//   drain       waits until COM1's output has left (after a program that used the FOSSIL)
//   cts         CTS/RTS flow control on COM1 in the UART's loopback mode (RTS drives CTS):
//               a byte queued while CTS is low, CTS raised while IRQ 4 is masked, 03h
//               called before the interrupt can be taken (so that it reads the change
//               first); reports the 1Bh output free count some ticks later
//   overrun     COM1 in loopback mode with IRQ 4 masked: two bytes sent back to back
//               overrun the receiver before the FOSSIL can take the first; 03h must say so
// Every wait is bounded; a wait that runs out writes "timeout <what>" and ends with 1.
#include "comm/fossil_interface.h"
#include "pc/cpu.h"
#include "pc/dos/far_memory.h"
#include "pc/dos_files.h"
#include "pc/dos_process.h"
#include "pc/program.h"

namespace {

constexpr uint8_t kSerialVector = 0x14;
constexpr uint16_t kCom1 = 0;
constexpr uint16_t kCom2 = 1;
constexpr uint16_t kNotAFossilPort = 4;
constexpr uint8_t kInfoBytes = 21;  // the size the door asks for, two more than the block
constexpr uint32_t kTicksPerSecond = 18;
constexpr uint32_t kCarrierWait = 40 * kTicksPerSecond;
constexpr uint32_t kDrainWait = 60 * kTicksPerSecond;
// DOSBox's modem passes what the UART sent to the caller on its own clock: a second after
// the UART is empty everything has reached the caller.
constexpr uint32_t kSettleTicks = kTicksPerSecond;
constexpr uint8_t kModemEscape = '+';

// COM1's modem control register and IRQ 4's bit in the first 8259A's mask (port 21h).
constexpr uint16_t kCom1Fcr = 0x3FA;
constexpr uint8_t kFifoOff = 0x00;
constexpr uint16_t kCom1Mcr = 0x3FC;
constexpr uint8_t kMcrDtr = 0x01;
constexpr uint8_t kMcrRts = 0x02;
constexpr uint8_t kMcrOut2 = 0x08;
constexpr uint8_t kMcrLoop = 0x10;
constexpr uint16_t kPicMask = 0x21;
constexpr uint8_t kIrq4 = 0x10;
constexpr uint32_t kCtsSettleTicks = 3;

PcHandle out;

void Write(const char* text) {
  uint16_t length = 0;
  while (text[length] != 0) ++length;
  uint16_t done;
  PcFileWrite(out, text, length, &done);
}

void Hex(uint32_t value, uint8_t digits) {
  char text[10];
  text[0] = ' ';
  for (uint8_t i = 0; i < digits; ++i) {
    text[digits - i] = "0123456789ABCDEF"[(value >> (4 * i)) & 0xF];
  }
  text[digits + 1] = 0;
  Write(text);
}

void Finish(uint8_t level) {
  PcFileClose(out);
  PcExit(level);
}

PcRegisters Call(uint8_t function, uint16_t port, uint8_t al = 0) {
  PcRegisters r{};
  r.ax = static_cast<uint16_t>((function << 8) | al);
  r.dx = port;
  PcInt14(&r);
  return r;
}

// One line: the name and AX after the call.
uint16_t Report(const char* name, uint8_t function, uint16_t port, uint8_t al = 0) {
  PcRegisters r = Call(function, port, al);
  Write(name);
  Hex(r.ax, 4);
  Write("\r\n");
  return r.ax;
}

// 1Bh on COM1 into `block` (kInfoBytes, filled with FFh first), CX = `size`.
PcRegisters ReadInfo(uint8_t* block, uint16_t size) {
  for (uint8_t i = 0; i < kInfoBytes; ++i) block[i] = 0xFF;
  PcRegisters r{};
  r.ax = static_cast<uint16_t>(FossilFunction::DriverInfo << 8);
  r.cx = size;
  r.dx = kCom1;
  r.esDi = block;
  PcInt14(&r);
  return r;
}

void Info(const char* name, uint16_t size) {
  uint8_t block[kInfoBytes];
  PcRegisters r = ReadInfo(block, size);
  Write(name);
  Hex(r.ax, 4);
  for (uint8_t b : block) Hex(b, 2);
  Write("\r\n");
}

// Waits until 03h shows `bits` in AH (or AL with `inAl`), at most `ticks` timer ticks.
bool WaitStatus(uint8_t bits, bool inAl, uint32_t ticks, const char* what) {
  const uint32_t start = PcBiosTicks();
  while (PcBiosTicks() - start < ticks) {
    uint16_t ax = Call(FossilFunction::Status, kCom1).ax;
    uint8_t part = static_cast<uint8_t>(inAl ? ax : ax >> 8);
    if ((part & bits) == bits) return true;
    PcReleaseTimeSlice();
  }
  Write("timeout ");
  Write(what);
  Write("\r\n");
  return false;
}

void CheckInfo() {
  // The signature beside the entry: the word 1954h at offset 6, the highest function next.
  PcVector entry = PcGetVector(kSerialVector);
  uint16_t segment = static_cast<uint16_t>(entry >> 16);
  uint16_t offset = static_cast<uint16_t>(entry);
  Write("signature");
  Hex(FarPeek16(segment, static_cast<uint16_t>(offset + kFossilSignatureOffset)), 4);
  Hex(FarPeek8(segment, static_cast<uint16_t>(offset + kFossilSignatureOffset + 2)), 2);
  Write("\r\n");
  Report("init", FossilFunction::Initialise, kCom1);
  Report("init-com2", FossilFunction::Initialise, kCom2);
  Report("init-port4", FossilFunction::Initialise, kNotAFossilPort);
  Report("status", FossilFunction::Status, kCom1);
  Info("info", kInfoBytes);
  Info("info-short", 5);
  Report("nowait", FossilFunction::TransmitNoWait, kCom1, 'A');
  Report("wait", FossilFunction::TransmitWait, kCom1, 'B');
  Report("purge-out", FossilFunction::PurgeOutput, kCom1);
  Report("purge-in", FossilFunction::PurgeInput, kCom1);
  Report("flow", FossilFunction::FlowControl, kCom1, FossilFlow::CtsRts);
  Report("dtr-down", FossilFunction::SetDtr, kCom1, 0);
  Report("dtr-up", FossilFunction::SetDtr, kCom1, 1);
  Report("status-after", FossilFunction::Status, kCom1);
}

void Pause(uint32_t ticks) {
  const uint32_t start = PcBiosTicks();
  while (PcBiosTicks() - start < ticks) PcReleaseTimeSlice();
}

void Drain(const char* name) {
  if (!WaitStatus(FossilStatus::OutputEmpty, false, kDrainWait, "empty")) Finish(1);
  Report(name, FossilFunction::Status, kCom1);
  Pause(kSettleTicks);
}

void CheckSend(uint32_t count) {
  Report("init", FossilFunction::Initialise, kCom1);
  Report("flow", FossilFunction::FlowControl, kCom1, FossilFlow::CtsRts);
  if (!WaitStatus(FossilStatus::Dcd, true, kCarrierWait, "carrier")) Finish(1);
  Report("connected", FossilFunction::Status, kCom1);
  Report("purge-in", FossilFunction::PurgeInput, kCom1);
  Report("status-purged", FossilFunction::Status, kCom1);
  uint8_t value = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (!WaitStatus(FossilStatus::OutputRoom, false, kDrainWait, "room")) Finish(1);
    Call(FossilFunction::TransmitWait, kCom1, value);
    value = static_cast<uint8_t>(value + (value + 1 == kModemEscape ? 2 : 1));
  }
  Drain("sent");
}

uint16_t OutputFree() {
  uint8_t block[kInfoBytes];
  ReadInfo(block, kInfoBytes);
  return static_cast<uint16_t>(block[FossilInfo::OutFree] | (block[FossilInfo::OutFree + 1] << 8));
}

void CheckCtsResume() {
  Report("init", FossilFunction::Initialise, kCom1);
  Report("flow", FossilFunction::FlowControl, kCom1, FossilFlow::CtsRts);
  PcPortOut(kCom1Mcr, kMcrDtr | kMcrOut2 | kMcrLoop);  // CTS follows RTS: low
  Pause(kCtsSettleTicks);
  Report("held", FossilFunction::TransmitNoWait, kCom1, 'X');
  Pause(kCtsSettleTicks);
  Write("free-held");
  Hex(OutputFree(), 4);
  Write("\r\n");
  const uint8_t mask = PcPortIn(kPicMask);
  PcPortOut(kPicMask, static_cast<uint8_t>(mask | kIrq4));
  PcPortOut(kCom1Mcr, kMcrDtr | kMcrRts | kMcrOut2 | kMcrLoop);  // CTS up
  Report("status", FossilFunction::Status, kCom1);
  PcPortOut(kPicMask, mask);
  Pause(kCtsSettleTicks);
  Write("free-resumed");
  Hex(OutputFree(), 4);
  Write("\r\n");
  PcPortOut(kCom1Mcr, kMcrDtr | kMcrRts | kMcrOut2);
}

void CheckOverrun() {
  Report("init", FossilFunction::Initialise, kCom1);
  const uint8_t mask = PcPortIn(kPicMask);
  PcPortOut(kPicMask, static_cast<uint8_t>(mask | kIrq4));
  PcPortOut(kCom1Fcr, kFifoOff);  // one byte of room in the receiver
  PcPortOut(kCom1Mcr, kMcrDtr | kMcrRts | kMcrOut2 | kMcrLoop);
  Report("first", FossilFunction::TransmitNoWait, kCom1, 'A');
  Pause(kCtsSettleTicks);
  Report("second", FossilFunction::TransmitNoWait, kCom1, 'B');
  Pause(kCtsSettleTicks);
  Report("status", FossilFunction::Status, kCom1);
  Report("status-again", FossilFunction::Status, kCom1);
  PcPortOut(kCom1Mcr, kMcrDtr | kMcrRts | kMcrOut2);
  PcPortOut(kPicMask, mask);
  Report("purge-in", FossilFunction::PurgeInput, kCom1);
}

bool Same(const char* a, const char* b) {
  while (*a != 0 && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

uint32_t Decimal(const char* text) {
  uint32_t value = 0;
  while (*text >= '0' && *text <= '9') value = value * 10 + static_cast<uint32_t>(*text++ - '0');
  return value;
}

}  // namespace

void ProgramMain() {
  char check[16];
  check[PcArgText(1, check, 15)] = 0;
  char count[16];
  count[PcArgText(2, count, 15)] = 0;
  if (PcFileCreate("FOSCHECK.TXT", &out) != 0) PcExit(2);
  if (Same(check, "info")) {
    CheckInfo();
  } else if (Same(check, "send")) {
    CheckSend(Decimal(count));
  } else if (Same(check, "cts")) {
    CheckCtsResume();
  } else if (Same(check, "overrun")) {
    CheckOverrun();
  } else if (Same(check, "drain")) {
    Drain("drained");
  } else {
    Write("unknown check\r\n");
    Finish(2);
  }
  Finish(0);
}

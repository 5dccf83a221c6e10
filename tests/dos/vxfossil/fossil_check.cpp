// FOSCHECK <check> [count]: calls interrupt 14h on COM1 as a FOSSIL user does and writes
// what came back into FOSCHECK.TXT, one "<name> <hex>..." line per call, for the DOSBox
// tests of VXFOSSIL.COM.
//   info        the entry's signature, 04h on COM1, COM2 and port 4, 03h, 1Bh (whole and
//               cut short), 0Bh, 01h, 09h, 0Ah, 0Fh and 06h
//   send <n>    once a call was answered (ANSWER.EXE), sends n bytes of the
//               pattern 00h, 01h, ... FFh, 00h, ... without 2Bh ("+", which DOSBox's modem
//               takes for its escape), through 01h, then waits until they have left
//   drain       waits until COM1's output has left (after a program that used the FOSSIL)
// Every wait is bounded; a wait that runs out writes "timeout <what>" and ends with 1.
#include "pc/cpu.h"
#include "pc/dos/far_memory.h"
#include "pc/dos_files.h"
#include "pc/dos_process.h"
#include "pc/program.h"

namespace {

namespace Function {
constexpr uint8_t TransmitWait = 0x01;
constexpr uint8_t Status = 0x03;
constexpr uint8_t Initialise = 0x04;
constexpr uint8_t SetDtr = 0x06;
constexpr uint8_t PurgeOutput = 0x09;
constexpr uint8_t PurgeInput = 0x0A;
constexpr uint8_t TransmitNoWait = 0x0B;
constexpr uint8_t FlowControl = 0x0F;
constexpr uint8_t DriverInfo = 0x1B;
}  // namespace Function

constexpr uint8_t kSerialVector = 0x14;
constexpr uint16_t kCom1 = 0;
constexpr uint16_t kCom2 = 1;
constexpr uint16_t kNotAFossilPort = 4;
constexpr uint8_t kCarrier = 0x80;      // 03h AL bit 7
constexpr uint8_t kOutputRoom = 0x20;   // 03h AH bit 5
constexpr uint8_t kOutputEmpty = 0x40;  // 03h AH bit 6
constexpr uint8_t kFlowCtsRts = 0x02;
constexpr uint8_t kInfoBytes = 21;
constexpr uint32_t kTicksPerSecond = 18;
constexpr uint32_t kCarrierWait = 40 * kTicksPerSecond;
constexpr uint32_t kDrainWait = 60 * kTicksPerSecond;
// DOSBox's modem passes what the UART sent to the caller on its own clock: a second after
// the UART is empty everything has reached the caller.
constexpr uint32_t kSettleTicks = kTicksPerSecond;
constexpr uint8_t kModemEscape = '+';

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

void Info(const char* name, uint16_t size) {
  uint8_t block[kInfoBytes];
  for (uint8_t& b : block) b = 0xFF;
  PcRegisters r{};
  r.ax = static_cast<uint16_t>(Function::DriverInfo << 8);
  r.cx = size;
  r.dx = kCom1;
  r.esDi = block;
  PcInt14(&r);
  Write(name);
  Hex(r.ax, 4);
  for (uint8_t b : block) Hex(b, 2);
  Write("\r\n");
}

// Waits until 03h shows `bits` in AH (or AL with `inAl`), at most `ticks` timer ticks.
bool WaitStatus(uint8_t bits, bool inAl, uint32_t ticks, const char* what) {
  const uint32_t start = PcBiosTicks();
  while (PcBiosTicks() - start < ticks) {
    uint16_t ax = Call(Function::Status, kCom1).ax;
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
  Hex(FarPeek16(segment, static_cast<uint16_t>(offset + 6)), 4);
  Hex(FarPeek8(segment, static_cast<uint16_t>(offset + 8)), 2);
  Write("\r\n");
  Report("init", Function::Initialise, kCom1);
  Report("init-com2", Function::Initialise, kCom2);
  Report("init-port4", Function::Initialise, kNotAFossilPort);
  Report("status", Function::Status, kCom1);
  Info("info", kInfoBytes);
  Info("info-short", 5);
  Report("nowait", Function::TransmitNoWait, kCom1, 'A');
  Report("wait", Function::TransmitWait, kCom1, 'B');
  Report("purge-out", Function::PurgeOutput, kCom1);
  Report("purge-in", Function::PurgeInput, kCom1);
  Report("flow", Function::FlowControl, kCom1, kFlowCtsRts);
  Report("dtr-down", Function::SetDtr, kCom1, 0);
  Report("dtr-up", Function::SetDtr, kCom1, 1);
  Report("status-after", Function::Status, kCom1);
}

void Drain(const char* name) {
  if (!WaitStatus(kOutputEmpty, false, kDrainWait, "empty")) Finish(1);
  Report(name, Function::Status, kCom1);
  const uint32_t start = PcBiosTicks();
  while (PcBiosTicks() - start < kSettleTicks) PcReleaseTimeSlice();
}

void CheckSend(uint32_t count) {
  Report("init", Function::Initialise, kCom1);
  Report("flow", Function::FlowControl, kCom1, kFlowCtsRts);
  if (!WaitStatus(kCarrier, true, kCarrierWait, "carrier")) Finish(1);
  Report("connected", Function::Status, kCom1);
  Report("purge-in", Function::PurgeInput, kCom1);
  Report("status-purged", Function::Status, kCom1);
  uint8_t value = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (!WaitStatus(kOutputRoom, false, kDrainWait, "room")) Finish(1);
    Call(Function::TransmitWait, kCom1, value);
    value = static_cast<uint8_t>(value + (value + 1 == kModemEscape ? 2 : 1));
  }
  Drain("sent");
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
  } else if (Same(check, "drain")) {
    Drain("drained");
  } else {
    Write("unknown check\r\n");
    Finish(2);
  }
  Finish(0);
}

#include "resident_fossil.h"

#include <algorithm>

#include "bios_ticks.h"
#include "host_clock.h"
#include "host_interrupts.h"
#include "host_scheduler.h"

namespace {

namespace Function {
constexpr uint8_t TransmitWait = 0x01;
constexpr uint8_t Status = 0x03;
constexpr uint8_t Initialise = 0x04;
constexpr uint8_t Deinitialise = 0x05;
constexpr uint8_t SetDtr = 0x06;
constexpr uint8_t PurgeOutput = 0x09;
constexpr uint8_t PurgeInput = 0x0A;
constexpr uint8_t TransmitNoWait = 0x0B;
constexpr uint8_t FlowControl = 0x0F;
constexpr uint8_t DriverInfo = 0x1B;
}  // namespace Function

constexpr uint16_t kSignature = 0x1954;
constexpr uint8_t kSpecRevision = 5;
constexpr uint8_t kDriverRevision = 1;
constexpr uint8_t kFlowCtsRts = 0x02;  // 0Fh: AL bit 1

// 03h: AH (line) and AL (modem) bits.
namespace StatusBit {
constexpr uint8_t InputReady = 0x01;
constexpr uint8_t InputOverrun = 0x02;
constexpr uint8_t OutputRoom = 0x20;
constexpr uint8_t OutputEmpty = 0x40;
constexpr uint8_t AlwaysSet = 0x08;
constexpr uint8_t Cts = 0x10;
constexpr uint8_t Dsr = 0x20;
constexpr uint8_t Ri = 0x40;
constexpr uint8_t Dcd = 0x80;
}  // namespace StatusBit

// The information block of 1Bh.
namespace Info {
constexpr uint8_t Size = 0x00;
constexpr uint8_t SpecRevision = 0x02;
constexpr uint8_t DriverRevision = 0x03;
constexpr uint8_t Name = 0x04;
constexpr uint8_t InSize = 0x08;
constexpr uint8_t InFree = 0x0A;
constexpr uint8_t OutSize = 0x0C;
constexpr uint8_t OutFree = 0x0E;
constexpr uint8_t ScreenWidth = 0x10;
constexpr uint8_t ScreenHeight = 0x11;
constexpr uint8_t Rate = 0x12;
constexpr uint8_t Bytes = 0x13;
}  // namespace Info
constexpr uint8_t kScreenWidth = 80;
constexpr uint8_t kScreenHeight = 25;

// Baud codes in bits 7..5 of the rate byte; the low bits say 8N1.
constexpr uint32_t kRateOfCode[8] = {19200, 38400, 300, 600, 1200, 2400, 4800, 9600};
constexpr uint8_t kRateShift = 5;
constexpr uint8_t kRate8N1 = 0x03;
constexpr uint8_t kSlowestCode = 2;

constexpr uint64_t kFrameBits = 10;  // start, 8 data bits, stop

constexpr uint8_t kSerialVector = 0x14;
// What one interrupt 14h request costs, entry to return.
constexpr uint64_t kRequestNanos = 2000;

// The FOSSIL on interrupt 14h, if one is installed.
HostFossil* installed = nullptr;

uint8_t HighByte(uint16_t word) {
  return static_cast<uint8_t>(word >> 8);
}
uint8_t LowByte(uint16_t word) {
  return static_cast<uint8_t>(word);
}

}  // namespace

void HostFossil::Serve(uint8_t index, uint32_t baud, HostSerialLine* line, HostLineSink* capture,
                       uint64_t nanos) {
  Port& port = ports_[index];
  port = Port{};
  port.served = true;
  port.baud = baud;
  port.frameNanos = baud == 0 ? kNanosPerSecond : kFrameBits * kNanosPerSecond / baud;
  port.line = line;
  port.capture = capture;
  now_ = std::max(now_, nanos);
  HostLineSettings settings;
  settings.baud = baud;
  for (HostLineSink* sink : {static_cast<HostLineSink*>(line), capture}) {
    if (sink == nullptr) continue;
    sink->LineControl(now_, port.dtr, port.rts);
    sink->LineSettings(now_, settings);
  }
  StartReceive(port);
}

// ---- Time ----------------------------------------------------------------------------

uint64_t HostFossil::NextEventNanos() {
  uint64_t next = UINT64_MAX;
  for (Port& port : ports_) {
    if (!port.served) continue;
    if (port.txShifting) next = std::min(next, port.txDoneNanos);
    if (port.rxShifting) next = std::min(next, port.rxDoneNanos);
    if (port.line != nullptr) next = std::min(next, port.line->NextChangeNanos());
  }
  return next;
}

void HostFossil::RunUntil(uint64_t nanos) {
  for (;;) {
    const uint64_t next = NextEventNanos();
    if (next > nanos) break;
    now_ = std::max(now_, next);
    for (Port& port : ports_) {
      if (port.served) ProcessDue(port);
    }
  }
  now_ = std::max(now_, nanos);
}

void HostFossil::ProcessDue(Port& port) {
  if (port.txShifting && port.txDoneNanos <= now_) {
    port.txShifting = false;
    if (port.line != nullptr) port.line->LineTransmit(now_, port.txByte);
    if (port.capture != nullptr) port.capture->LineTransmit(now_, port.txByte);
  }
  if (port.rxShifting && port.rxDoneNanos <= now_) {
    port.rxShifting = false;
    if (port.in.size() < kHostFossilInSize) {
      port.in.push_back(port.rxByte);
    } else {
      port.overrun = true;
    }
    if (port.ctsFlow && port.in.size() >= kHostFossilHoldMark) SetRts(port, true);
  }
  if (port.line != nullptr && port.line->NextChangeNanos() <= now_) port.line->Advance(now_);
  StartTransmit(port);
  StartReceive(port);
}

bool HostFossil::Holding() const {
  for (const Port& port : ports_) {
    if (port.served && (port.txShifting || !port.out.empty())) return true;
  }
  return false;
}

// ---- Line ----------------------------------------------------------------------------

bool HostFossil::SendAllowed(const Port& port) const {
  return !port.ctsFlow ||
         (port.line != nullptr && (port.line->ModemLines() & HostModemLine::Cts) != 0);
}

void HostFossil::StartTransmit(Port& port) {
  if (port.txShifting || port.out.empty() || !SendAllowed(port)) return;
  port.txByte = port.out.front();
  port.out.pop_front();
  port.txShifting = true;
  port.txDoneNanos = now_ + port.frameNanos;
}

void HostFossil::StartReceive(Port& port) {
  if (port.rxShifting || port.line == nullptr || !port.line->TakeByte(&port.rxByte)) return;
  port.rxShifting = true;
  port.rxDoneNanos = now_ + port.frameNanos;
}

void HostFossil::ReportControl(Port& port) {
  const bool rts = port.rts && !port.rtsHeld;
  if (port.line != nullptr) port.line->LineControl(now_, port.dtr, rts);
  if (port.capture != nullptr) port.capture->LineControl(now_, port.dtr, rts);
}

// RTS down to hold the caller back, or up again.
void HostFossil::SetRts(Port& port, bool held) {
  if (port.rtsHeld == held) return;
  port.rtsHeld = held;
  ReportControl(port);
  StartReceive(port);
}

// ---- Functions -----------------------------------------------------------------------

uint16_t HostFossil::Status(Port& port) {
  uint8_t ah = 0;
  if (!port.in.empty()) ah |= StatusBit::InputReady;
  if (port.overrun) ah |= StatusBit::InputOverrun;
  port.overrun = false;
  if (port.out.size() < kHostFossilOutSize) ah |= StatusBit::OutputRoom;
  if (port.out.empty() && !port.txShifting) ah |= StatusBit::OutputEmpty;
  uint8_t al = StatusBit::AlwaysSet;
  const uint8_t lines = port.line != nullptr ? port.line->ModemLines() : 0;
  if (lines & HostModemLine::Cts) al |= StatusBit::Cts;
  if (lines & HostModemLine::Dsr) al |= StatusBit::Dsr;
  if (lines & HostModemLine::Ri) al |= StatusBit::Ri;
  if (lines & HostModemLine::Dcd) al |= StatusBit::Dcd;
  return static_cast<uint16_t>((ah << 8) | al);
}

bool HostFossil::Enqueue(Port& port, uint8_t value) {
  if (port.out.size() >= kHostFossilOutSize) return false;
  port.out.push_back(value);
  StartTransmit(port);
  return true;
}

// The highest listed rate that the line reaches; faster lines report 38400.
uint8_t HostFossil::RateCode(const Port& port) const {
  uint8_t best = kSlowestCode;
  for (uint8_t code = 0; code < 8; ++code) {
    if (kRateOfCode[code] <= port.baud && kRateOfCode[code] > kRateOfCode[best]) best = code;
  }
  return static_cast<uint8_t>((best << kRateShift) | kRate8N1);
}

// 1Bh: the block, cut to the caller's CX; AX the bytes copied.
void HostFossil::DriverInfo(Port& port, PcRegisters* registers) {
  uint8_t block[Info::Bytes] = {};
  auto put16 = [&block](uint8_t at, uint16_t value) {
    block[at] = LowByte(value);
    block[at + 1] = HighByte(value);
  };
  put16(Info::Size, Info::Bytes);
  block[Info::SpecRevision] = kSpecRevision;
  block[Info::DriverRevision] = kDriverRevision;
  put16(Info::Name, 0);  // no name a program of the simulated PC could follow
  put16(Info::Name + 2, 0);
  put16(Info::InSize, kHostFossilInSize);
  put16(Info::InFree, static_cast<uint16_t>(kHostFossilInSize - port.in.size()));
  put16(Info::OutSize, kHostFossilOutSize);
  put16(Info::OutFree, static_cast<uint16_t>(kHostFossilOutSize - port.out.size()));
  block[Info::ScreenWidth] = kScreenWidth;
  block[Info::ScreenHeight] = kScreenHeight;
  block[Info::Rate] = RateCode(port);
  const uint16_t count = std::min<uint16_t>(registers->cx, Info::Bytes);
  if (registers->esDi != nullptr)
    std::copy(block, block + count, static_cast<uint8_t*>(registers->esDi));
  registers->ax = registers->esDi != nullptr ? count : 0;
}

void HostFossil::Call(PcRegisters* registers, uint64_t nanos) {
  RunUntil(nanos);
  Port& port = ports_[registers->dx];
  const uint8_t al = LowByte(registers->ax);
  switch (HighByte(registers->ax)) {
    case Function::TransmitWait:
      Enqueue(port, al);
      registers->ax = Status(port);
      break;
    case Function::Status:
      registers->ax = Status(port);
      break;
    case Function::Initialise:
      port.dtr = true;
      ReportControl(port);
      registers->ax = kSignature;
      registers->bx = static_cast<uint16_t>((kSpecRevision << 8) | Function::DriverInfo);
      break;
    case Function::Deinitialise:
      break;  // DTR and the buffers stay as they are
    case Function::SetDtr:
      port.dtr = al != 0;
      ReportControl(port);
      break;
    case Function::PurgeOutput:
      port.out.clear();
      break;
    case Function::PurgeInput:
      port.in.clear();
      port.overrun = false;
      SetRts(port, false);
      break;
    case Function::TransmitNoWait:
      registers->ax = Enqueue(port, al) ? 1 : 0;
      break;
    case Function::FlowControl:
      port.ctsFlow = (al & kFlowCtsRts) != 0;
      if (!port.ctsFlow) SetRts(port, false);
      StartTransmit(port);
      break;
    case Function::DriverInfo:
      DriverInfo(port, registers);
      break;
    default:
      break;  // not offered: the registers come back as they went in
  }
}

void HostFossilService(PcRegisters* registers) {
  HostFossil* fossil = installed;
  if (fossil == nullptr || !fossil->Serves(registers->dx)) {
    HostBiosInt14(registers);
    return;
  }
  HostAdvance(kRequestNanos);
  if (HighByte(registers->ax) == Function::TransmitWait) {
    while (fossil->OutputFull(registers->dx)) PcReleaseTimeSlice();
  }
  fossil->Call(registers, HostClockNanos());
}

void HostFossilInstall(HostFossil* fossil) {
  if (installed != nullptr) HostRemoveTimedDevice(installed);
  installed = fossil;
  if (fossil == nullptr) {
    PcSetVector(kSerialVector, HostBiosVector(kSerialVector));
    return;
  }
  HostAddTimedDevice(fossil);
  PcSetVector(kSerialVector, HostMakeServiceVector(HostFossilService));
}

void HostFossilDrain(HostFossil* fossil) {
  for (uint64_t next = fossil->NextEventNanos(); fossil->Holding() && next != UINT64_MAX;
       next = fossil->NextEventNanos())
    fossil->RunUntil(next);
}

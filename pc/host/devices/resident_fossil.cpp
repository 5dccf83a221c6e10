/*
 * Simulates interrupt 14h serial ports as a set of timed events: a byte on its way out, a byte on
 * its way in, and the next change of the attached line. HostFossil keeps one Port per served index
 * and a single clock, now_, that they all share. RunUntil moves that clock from event to event,
 * and ProcessDue finishes what is due and starts the next bytes. Call first catches up to the
 * machine's time, then acts on the registers. HostResidentFossil puts this behind the interrupt
 * vector, charges time for each request and passes unserved ports on.
 */
#include "pc/host/devices/resident_fossil.h"

#include <algorithm>

#include "pc/host/devices/fossil_registers.h"

namespace {

namespace Function = host_fossil::Function;
namespace Info = host_fossil::Info;
namespace Status = host_fossil::Status;

constexpr uint8_t kDriverRevision = 1;
constexpr uint8_t kScreenWidth = 80;
constexpr uint8_t kScreenHeight = 25;

constexpr uint64_t kFrameBits = 10;  // start, 8 data bits, stop

// What one interrupt 14h request costs, entry to return.
constexpr uint64_t kRequestNanos = 2000;

}  // namespace

void HostFossil::Serve(uint8_t index, uint32_t baud, HostSerialLine* line, HostLineSink* capture,
                       uint64_t nanos) {
  Port& port = ports_[index];
  // Serving a port again drops its buffers, any byte in transit and its flow control state.
  port = Port{};
  port.served = true;
  port.baud = baud;
  // At 9600 baud a frame is 10 * 1000000000 / 9600 = 1041666 ns, the fraction dropped. A baud of 0
  // gets one second per frame instead of a division by zero.
  port.frameNanos = baud == 0 ? kNanosPerSecond : kFrameBits * kNanosPerSecond / baud;
  port.line = line;
  port.capture = capture;
  // All ports share now_, so an earlier `nanos` must not turn it back.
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
  // UINT64_MAX means that nothing is scheduled; Drain relies on it.
  uint64_t next = UINT64_MAX;
  for (Port& port : ports_) {
    if (!port.served) continue;
    if (port.txShifting) next = std::min(next, port.txDoneNanos);
    if (port.rxShifting) next = std::min(next, port.rxDoneNanos);
    if (port.line != nullptr) next = std::min(next, port.line->NextChangeNanos());
  }
  return next;
}

// Steps through the events one at a time, because handling one can start a byte whose end also
// falls before `nanos`.
void HostFossil::RunUntil(uint64_t nanos) {
  for (;;) {
    const uint64_t next = NextEventNanos();
    if (next > nanos) break;
    now_ = std::max(now_, next);
    for (Port& port : ports_) {
      if (port.served) ProcessDue(port);
    }
  }
  // With no event left up to `nanos`, time still passes, so a byte started next is timed from
  // there.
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
    // A byte that finds the buffer full is lost and leaves only the overrun flag, so `in` never
    // exceeds its size and DriverInfo's subtraction cannot wrap.
    if (port.in.size() < kHostFossilInSize) {
      port.in.push_back(port.rxByte);
    } else {
      port.overrun = true;
    }
    // Dropping RTS at 1536 bytes leaves room for 512 more from a caller that is slow to stop.
    if (port.ctsFlow && port.in.size() >= kHostFossilHoldMark) SetRts(port, true);
  }
  // The line advances before StartTransmit looks at CTS, so output held by a low CTS resumes in
  // the same step that raises it.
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
  // With flow control on and no line there is no CTS to see, so output stays queued.
  return !port.ctsFlow ||
         (port.line != nullptr && (port.line->ModemLines() & HostModemLine::Cts) != 0);
}

void HostFossil::StartTransmit(Port& port) {
  // The byte being sent has left `out`, so a port can hold 2048 queued bytes and one more in
  // transit.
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
  // Only a change is reported. A hold ends when the input is purged or flow control is turned off.
  if (port.rtsHeld == held) return;
  port.rtsHeld = held;
  ReportControl(port);
  StartReceive(port);
}

// ---- Functions -----------------------------------------------------------------------

uint16_t HostFossil::Status(Port& port) {
  uint8_t ah = 0;
  if (!port.in.empty()) ah |= Status::InputReady;
  if (port.overrun) ah |= Status::InputOverrun;
  // An overrun is reported once: asking for the status clears it, also when the request was a
  // transmit with wait.
  port.overrun = false;
  if (port.out.size() < kHostFossilOutSize) ah |= Status::OutputRoom;
  // Empty means that the last frame has ended too, not just that the queue has run out.
  if (port.out.empty() && !port.txShifting) ah |= Status::OutputEmpty;
  uint8_t al = Status::AlwaysSet;
  const uint8_t lines = port.line != nullptr ? port.line->ModemLines() : 0;
  if (lines & HostModemLine::Cts) al |= Status::Cts;
  if (lines & HostModemLine::Dsr) al |= Status::Dsr;
  if (lines & HostModemLine::Ri) al |= Status::Ri;
  if (lines & HostModemLine::Dcd) al |= Status::Dcd;
  return static_cast<uint16_t>((ah << 8) | al);
}

bool HostFossil::Enqueue(Port& port, uint8_t value) {
  if (port.out.size() >= kHostFossilOutSize) return false;
  port.out.push_back(value);
  // An idle transmitter takes the byte at once; otherwise ProcessDue gets to it when the current
  // frame ends.
  StartTransmit(port);
  return true;
}

// 1Bh: the block, cut to the caller's CX; AX the bytes copied.
void HostFossil::DriverInfo(Port& port, PcRegisters* registers) {
  uint8_t block[Info::Bytes] = {};
  // Words go in low byte first, as the PC stores them.
  auto put16 = [&block](uint8_t at, uint16_t value) {
    block[at] = PcLowByte(value);
    block[at + 1] = PcHighByte(value);
  };
  put16(Info::Size, Info::Bytes);
  block[Info::Revision] = host_fossil::kRevision;
  block[Info::DriverRevision] = kDriverRevision;
  put16(Info::Name, 0);  // no name a program of the simulated PC could follow
  put16(Info::Name + 2, 0);
  put16(Info::InSize, kHostFossilInSize);
  put16(Info::InFree, static_cast<uint16_t>(kHostFossilInSize - port.in.size()));
  put16(Info::OutSize, kHostFossilOutSize);
  put16(Info::OutFree, static_cast<uint16_t>(kHostFossilOutSize - port.out.size()));
  block[Info::ScreenWidth] = kScreenWidth;
  block[Info::ScreenHeight] = kScreenHeight;
  block[Info::Rate] = host_fossil::RateByte(port.baud, host_fossil::kLine8N1);
  // A CX of 10 copies the first 10 bytes; a larger CX than the block gets the whole block and no
  // more.
  const uint16_t count = std::min<uint16_t>(registers->cx, Info::Bytes);
  if (registers->esDi != nullptr)
    std::copy(block, block + count, static_cast<uint8_t*>(registers->esDi));
  registers->ax = registers->esDi != nullptr ? count : 0;
}

void HostFossil::Call(PcRegisters* registers, uint64_t nanos) {
  // Bytes due by now must move first, so that the request sees current buffers and lines.
  RunUntil(nanos);
  // DX is not checked here; the caller must have asked Serves first.
  Port& port = ports_[registers->dx];
  const uint8_t al = PcLowByte(registers->ax);
  switch (PcHighByte(registers->ax)) {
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
      registers->ax = host_fossil::kSignature;
      registers->bx = static_cast<uint16_t>((host_fossil::kRevision << 8) | Function::Highest);
      break;
    case Function::Deinitialise:
      break;  // DTR and the buffers stay as they are
    case Function::SetDtr:
      port.dtr = al != 0;
      ReportControl(port);
      break;
    case Function::PurgeOutput:
      // A byte already in transit is not in `out` and still reaches the line.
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
      port.ctsFlow = (al & host_fossil::Flow::CtsRts) != 0;
      if (!port.ctsFlow) SetRts(port, false);
      // Turning flow control off frees output that was waiting for CTS, and no event would start
      // it.
      StartTransmit(port);
      break;
    case Function::DriverInfo:
      DriverInfo(port, registers);
      break;
    default:
      break;  // not offered: the registers come back as they went in
  }
}

void HostFossil::Drain() {
  // Output held by CTS on a line with no more changes would never leave, so UINT64_MAX ends the
  // loop. It must not reach RunUntil, whose own loop would then find no later event to stop at.
  for (uint64_t next = NextEventNanos(); Holding() && next != UINT64_MAX; next = NextEventNanos())
    RunUntil(next);
}

void HostResidentFossil::Call(PcRegisters* registers) {
  // This test comes first because OutputFull and HostFossil::Call index the ports without a check.
  if (!fossil_.Serves(registers->dx)) {
    bios_.Call(registers);
    return;
  }
  scheduler_.Advance(kRequestNanos);
  // The wait happens here because Enqueue refuses a byte when the buffer is full. Giving up the
  // time slice lets the scheduler run the FOSSIL, which makes room.
  if (PcHighByte(registers->ax) == Function::TransmitWait) {
    while (fossil_.OutputFull(registers->dx)) scheduler_.ReleaseTimeSlice();
  }
  fossil_.Call(registers, clock_.Nanos());
}

void HostResidentFossil::Install() {
  if (installed_) return;
  installed_ = true;
  scheduler_.Add(&fossil_);
  interrupts_.SetVector(kHostSerialVector, interrupts_.MakeServiceVector(this));
}

void HostResidentFossil::Uninstall() {
  // The destructor calls this too, so a second call must leave the scheduler and the vector alone.
  if (!installed_) return;
  installed_ = false;
  scheduler_.Remove(&fossil_);
  // The vector goes to the BIOS entry, not to whatever it held before Install.
  interrupts_.SetVector(kHostSerialVector, HostBiosVector(kHostSerialVector));
}

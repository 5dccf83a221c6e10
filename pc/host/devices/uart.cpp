// The 8250-family UART model.
#include "pc/host/devices/uart.h"

using namespace host_uart;

namespace {

// A divisor of 0 counts as 65536, the longest the 16-bit counter can run.
constexpr uint64_t kDivisorZero = 65536;

// The baud clock's counts in one bit at divisor latch value `divisor`.
uint64_t CountsPerBit(uint16_t divisor) {
  return divisor != 0 ? divisor : kDivisorZero;
}
// The 16550A's receive time-out: nothing in or out of a non-empty FIFO for this many
// character times.
constexpr uint64_t kTimeoutFrames = 4;
// What a register the chip does not have reads: the open bus.
constexpr uint8_t kOpenBus = 0xFF;

uint16_t DivisorFor(uint32_t baud) {
  if (baud == 0 || baud > kBaudClock) return 1;
  return static_cast<uint16_t>(kBaudClock / baud);
}

}  // namespace

void HostUart::Fifo::Push(uint8_t byte) {
  bytes[(head + count) % kFifoSize] = byte;
  ++count;
}

uint8_t HostUart::Fifo::Pop() {
  const uint8_t byte = bytes[head];
  head = static_cast<uint8_t>((head + 1) % kFifoSize);
  --count;
  return byte;
}

HostUart::HostUart(HostUartType type, uint32_t baud, const char* name, HostIrqLine* irq,
                   HostSerialLine* line, HostLineSink* capture, const HostClock* clock,
                   HostTrace* trace)
    : type_(type),
      name_(name),
      irq_(irq),
      line_(line),
      capture_(capture),
      clock_(clock),
      trace_(trace),
      now_(clock != nullptr ? clock->Nanos() : 0) {
  lcr_ = Lcr::WordLengthMask;  // 8N1
  mcr_ = Mcr::Dtr | Mcr::Rts | Mcr::Out2;
  divisor_ = DivisorFor(baud);
  UpdateFrame();
  UpdateModemStatus();
  msr_ &= static_cast<uint8_t>(~Msr::Deltas);
  ReportControl(true);
  ReportSettings(true);
}

// ---- Decoding ------------------------------------------------------------------------

// The scheduler runs the UART only to its events; an access in between happens at the
// machine's time.
void HostUart::CatchUpWithClock() {
  if (clock_ != nullptr) RunUntil(clock_->Nanos());
}

uint8_t HostUart::Read(uint16_t offset) {
  CatchUpWithClock();
  switch (static_cast<Reg>(offset % kRegisterCount)) {
    case Reg::Data:
      return Dlab() ? static_cast<uint8_t>(divisor_) : ReadData();
    case Reg::IntEnable:
      return Dlab() ? static_cast<uint8_t>(divisor_ >> 8) : ier_;
    case Reg::IntIdent:
      return ReadIir();
    case Reg::LineControl:
      return lcr_;
    case Reg::ModemControl:
      return mcr_;
    case Reg::LineStatus:
      return ReadLsr();
    case Reg::ModemStatus:
      return ReadMsr();
    case Reg::Scratch:
      return HasScratch() ? scr_ : kOpenBus;
  }
  return kOpenBus;
}

void HostUart::Write(uint16_t offset, uint8_t value) {
  CatchUpWithClock();
  const uint16_t reg = offset % kRegisterCount;
  switch (static_cast<Reg>(reg)) {
    case Reg::Data:
      if (Dlab())
        WriteDivisor(static_cast<uint16_t>((divisor_ & 0xFF00) | value));
      else
        WriteData(value);
      return;
    case Reg::IntEnable:
      if (Dlab())
        WriteDivisor(static_cast<uint16_t>((divisor_ & 0x00FF) | (value << 8)));
      else
        WriteIer(value);
      return;
    case Reg::IntIdent:
      // The 8250B and the 16450 have no FCR; the write that probes for one is ignored.
      if (HasFcr()) WriteFcr(value);
      return;
    case Reg::LineControl:
      WriteLcr(value);
      return;
    case Reg::ModemControl:
      WriteMcr(value);
      return;
    case Reg::LineStatus:
    case Reg::ModemStatus:
      if (trace_ != nullptr) trace_->Event<HostTraceId::UartReadOnlyWrite>(name_, value, reg);
      return;
    case Reg::Scratch:
      scr_ = value;
      return;
  }
}

// ---- The chip types ------------------------------------------------------------------

bool HostUart::HasScratch() const {
  return type_ != HostUartType::U8250B;
}

bool HostUart::HasFcr() const {
  return type_ == HostUartType::U16550 || type_ == HostUartType::U16550A;
}

bool HostUart::FifoWorks() const {
  return type_ == HostUartType::U16550A && (fcr_ & Fcr::Enable);
}

uint8_t HostUart::Capacity() const {
  return FifoWorks() ? kFifoSize : 1;
}

bool HostUart::Dlab() const {
  return lcr_ & Lcr::Dlab;
}

// ---- Registers -----------------------------------------------------------------------

uint8_t HostUart::ReadData() {
  if (rx_.count > 0) rbr_ = rx_.Pop();
  // Reading the FIFO clears a time-out and starts its count again.
  timeoutPending_ = false;
  RestartTimeout();
  UpdateInterrupt();
  return rbr_;
}

void HostUart::WriteData(uint8_t value) {
  if (tx_.count >= Capacity()) {
    if (trace_ != nullptr) trace_->Event<HostTraceId::UartThrFull>(name_, value);
    if (!FifoWorks()) tx_.Clear();  // the holding register is overwritten
  }
  if (tx_.count < Capacity()) tx_.Push(value);
  if (tx_.count >= 2) txFifoHeldTwo_ = true;
  thrPending_ = false;
  thrDelayedNanos_ = UINT64_MAX;
  if (!txShifting_) StartTransmit();
  UpdateInterrupt();
}

void HostUart::WriteIer(uint8_t value) {
  ier_ = value & Ier::Writable;
  // Enabling the THR-empty interrupt while THR is empty raises it again.
  if ((ier_ & Ier::ThrEmpty) && tx_.count == 0 && thrDelayedNanos_ == UINT64_MAX)
    thrPending_ = true;
  UpdateInterrupt();
}

uint8_t HostUart::ReadIir() {
  uint8_t value = InterruptIdent();
  // Reading IIR while it shows THR empty clears that interrupt.
  if (value == Iir::ThrEmpty) thrPending_ = false;
  if (fcr_ & Fcr::Enable)
    value |= type_ == HostUartType::U16550A ? Iir::FifoWorking : Iir::FifoFlawed;
  UpdateInterrupt();
  return value;
}

void HostUart::WriteFcr(uint8_t value) {
  const bool wasOn = fcr_ & Fcr::Enable;
  const bool on = value & Fcr::Enable;
  // The other bits are taken only with the FIFO enable bit set.
  fcr_ = on ? static_cast<uint8_t>(value & (Fcr::Enable | Fcr::TriggerMask)) : 0;
  if (type_ != HostUartType::U16550A) return;  // the 16550's FIFO does not work
  // Turning the FIFO on or off empties both FIFOs.
  if (wasOn != on || (on && (value & Fcr::ClearRx))) ClearReceiveFifo();
  if (wasOn != on || (on && (value & Fcr::ClearTx))) ClearTransmitFifo();
  UpdateInterrupt();
}

void HostUart::WriteLcr(uint8_t value) {
  const bool closing = Dlab() && !(value & Lcr::Dlab);
  lcr_ = value;
  UpdateFrame();
  if (Dlab()) return;
  if (closing && divisor_ == 0 && trace_ != nullptr)
    trace_->Event<HostTraceId::UartDivisorZero>(name_);
  ReportSettings();
}

void HostUart::WriteDivisor(uint16_t divisor) {
  if (divisor != divisor_ && txShifting_ && trace_ != nullptr)
    trace_->Event<HostTraceId::UartDivisorWhileSending>(name_);
  divisor_ = divisor;
  UpdateFrame();
}

void HostUart::WriteMcr(uint8_t value) {
  mcr_ = value & Mcr::Writable;
  ReportControl();
  UpdateModemStatus();
  StartReceive();
  UpdateInterrupt();
}

uint8_t HostUart::ReadLsr() {
  uint8_t value = lsrErrors_;
  if (rx_.count > 0) value |= Lsr::DataReady;
  if (tx_.count == 0) value |= Lsr::ThrEmpty;
  if (tx_.count == 0 && !txShifting_) value |= Lsr::TxEmpty;
  // Reading LSR clears the error bits and with them the line status interrupt.
  lsrErrors_ = 0;
  UpdateInterrupt();
  return value;
}

uint8_t HostUart::ReadMsr() {
  const uint8_t value = msr_;
  msr_ &= static_cast<uint8_t>(~Msr::Deltas);
  UpdateInterrupt();
  return value;
}

// ---- Time ----------------------------------------------------------------------------

uint64_t HostUart::NextEventNanos() {
  uint64_t next = timeoutNanos_;
  if (thrDelayedNanos_ < next) next = thrDelayedNanos_;
  if (txShifting_ && txDoneNanos_ < next) next = txDoneNanos_;
  if (rxShifting_ && rxDoneNanos_ < next) next = rxDoneNanos_;
  if (line_ != nullptr) {
    const uint64_t change = line_->NextChangeNanos();
    if (change < next) next = change;
  }
  return next;
}

void HostUart::RunUntil(uint64_t nanos) {
  for (;;) {
    const uint64_t next = NextEventNanos();
    if (next > nanos) break;
    if (next > now_) now_ = next;
    ProcessDueEvents();
  }
  if (nanos > now_) now_ = nanos;
}

void HostUart::ProcessDueEvents() {
  if (thrDelayedNanos_ <= now_) {
    thrDelayedNanos_ = UINT64_MAX;
    thrPending_ = true;
  }
  if (txShifting_ && txDoneNanos_ <= now_) FinishTransmit();
  if (rxShifting_ && rxDoneNanos_ <= now_) FinishReceive();
  if (timeoutNanos_ <= now_) {
    timeoutNanos_ = UINT64_MAX;
    timeoutPending_ = FifoWorks() && rx_.count > 0;
  }
  if (line_ != nullptr && line_->NextChangeNanos() <= now_) {
    line_->Advance(now_);
    UpdateModemStatus();
    StartReceive();
  }
  UpdateInterrupt();
}

// ---- Transmitter ---------------------------------------------------------------------

// The shift register takes the next byte from THR (or the transmit FIFO); THR is then
// empty, and the byte reaches the line one frame later.
void HostUart::StartTransmit() {
  if (tx_.count == 0) return;
  txByte_ = tx_.Pop();
  txShifting_ = true;
  txDoneNanos_ = now_ + frameNanos_;
  if (tx_.count == 0) RaiseThrEmpty();
}

// With the FIFO working, the THR-empty interrupt of a FIFO that never held two bytes at
// once since it last emptied comes one character time less the last stop bit later.
void HostUart::RaiseThrEmpty() {
  const bool delayed = FifoWorks() && !txFifoHeldTwo_;
  txFifoHeldTwo_ = false;
  if (!delayed) {
    thrPending_ = true;
    return;
  }
  const uint64_t stopBitNanos = CountsPerBit(divisor_) * kNanosPerSecond / kBaudClock;
  thrDelayedNanos_ = now_ + frameNanos_ - stopBitNanos;
}

void HostUart::FinishTransmit() {
  txShifting_ = false;
  if (mcr_ & Mcr::Loopback) {
    ReceiveByte(txByte_);  // the transmitter feeds the receiver; the line stays idle
  } else {
    if (line_ != nullptr) line_->LineTransmit(now_, txByte_);
    if (capture_ != nullptr) capture_->LineTransmit(now_, txByte_);
  }
  StartTransmit();
}

uint64_t HostUart::TransmitterEmptyNanos() const {
  return txShifting_ ? txDoneNanos_ + tx_.count * frameNanos_ : now_;
}

void HostUart::ClearTransmitFifo() {
  tx_.Clear();
  txFifoHeldTwo_ = false;
  thrDelayedNanos_ = UINT64_MAX;
  thrPending_ = true;  // the first interrupt after a FIFO change is immediate
}

// ---- Receiver ------------------------------------------------------------------------

// A free receiver takes the caller's next byte; it is complete one frame later. In
// loopback the receiver hears only the transmitter.
void HostUart::StartReceive() {
  if (rxShifting_ || line_ == nullptr || (mcr_ & Mcr::Loopback)) return;
  if (!line_->TakeByte(&rxByte_)) return;
  rxShifting_ = true;
  rxDoneNanos_ = now_ + frameNanos_;
}

void HostUart::FinishReceive() {
  rxShifting_ = false;
  ReceiveByte(rxByte_);
  StartReceive();
}

// A byte arriving with the receiver full is an overrun: without the FIFO it overwrites
// RBR, with the FIFO it is lost.
void HostUart::ReceiveByte(uint8_t byte) {
  if (rx_.count >= Capacity()) {
    lsrErrors_ |= Lsr::Overrun;
    if (FifoWorks()) {
      UpdateInterrupt();
      return;
    }
    rx_.Clear();
  }
  rx_.Push(byte);
  RestartTimeout();
  UpdateInterrupt();
}

void HostUart::RestartTimeout() {
  timeoutNanos_ = FifoWorks() && rx_.count > 0 ? now_ + kTimeoutFrames * frameNanos_ : UINT64_MAX;
}

void HostUart::ClearReceiveFifo() {
  rx_.Clear();
  timeoutPending_ = false;
  timeoutNanos_ = UINT64_MAX;
}

// ---- Line settings and modem lines ---------------------------------------------------

HostLineSettings HostUart::Settings() const {
  HostLineSettings settings;
  settings.baud = static_cast<uint32_t>(kBaudClock / CountsPerBit(divisor_));
  settings.dataBits = static_cast<uint8_t>(5 + (lcr_ & Lcr::WordLengthMask));
  if (!(lcr_ & Lcr::ParityEnable))
    settings.parity = 'N';
  else if (lcr_ & Lcr::StickParity)
    settings.parity = (lcr_ & Lcr::EvenParity) ? 'S' : 'M';
  else
    settings.parity = (lcr_ & Lcr::EvenParity) ? 'E' : 'O';
  if (!(lcr_ & Lcr::TwoStopBits))
    settings.stopHalfBits = 2;
  else
    settings.stopHalfBits = settings.dataBits == 5 ? 3 : 4;
  return settings;
}

// One frame: a start bit, the data bits, the parity bit, the stop bits; a bit lasts
// divisor / 115200 seconds.
void HostUart::UpdateFrame() {
  const HostLineSettings settings = Settings();
  const uint64_t halfBits =
      2 + 2 * settings.dataBits + (settings.parity != 'N' ? 2 : 0) + settings.stopHalfBits;
  frameNanos_ = CountsPerBit(divisor_) * halfBits * kNanosPerSecond / (2 * kBaudClock);
}

// MSR's upper half follows the lines (in loopback MCR's outputs); a change sets its delta
// bit, RI only when it goes off.
void HostUart::UpdateModemStatus() {
  uint8_t lines = 0;
  if (mcr_ & Mcr::Loopback) {
    if (mcr_ & Mcr::Rts) lines |= Msr::Cts;
    if (mcr_ & Mcr::Dtr) lines |= Msr::Dsr;
    if (mcr_ & Mcr::Out1) lines |= Msr::Ri;
    if (mcr_ & Mcr::Out2) lines |= Msr::Dcd;
  } else if (line_ != nullptr) {
    const uint8_t caller = line_->ModemLines();
    if (caller & HostModemLine::Cts) lines |= Msr::Cts;
    if (caller & HostModemLine::Dsr) lines |= Msr::Dsr;
    if (caller & HostModemLine::Ri) lines |= Msr::Ri;
    if (caller & HostModemLine::Dcd) lines |= Msr::Dcd;
  }
  const uint8_t changed = static_cast<uint8_t>((msr_ ^ lines) & ~Msr::Deltas);
  uint8_t deltas = msr_ & Msr::Deltas;
  if (changed & Msr::Cts) deltas |= Msr::DeltaCts;
  if (changed & Msr::Dsr) deltas |= Msr::DeltaDsr;
  if ((changed & Msr::Ri) && !(lines & Msr::Ri)) deltas |= Msr::TrailingRi;
  if (changed & Msr::Dcd) deltas |= Msr::DeltaDcd;
  msr_ = static_cast<uint8_t>(lines | deltas);
}

// DTR and RTS as the caller sees them: in loopback the outputs are held inactive.
void HostUart::ReportControl(bool atStart) {
  const bool loop = mcr_ & Mcr::Loopback;
  const bool dtr = !loop && (mcr_ & Mcr::Dtr);
  const bool rts = !loop && (mcr_ & Mcr::Rts);
  if (!atStart && dtr == pinDtr_ && rts == pinRts_) return;
  pinDtr_ = dtr;
  pinRts_ = rts;
  if (line_ != nullptr) line_->LineControl(now_, dtr, rts);
  if (capture_ != nullptr) capture_->LineControl(now_, dtr, rts);
}

void HostUart::ReportSettings(bool atStart) {
  const HostLineSettings settings = Settings();
  if (!atStart && settings == reported_) return;
  reported_ = settings;
  if (line_ != nullptr) line_->LineSettings(now_, settings);
  if (capture_ != nullptr) capture_->LineSettings(now_, settings);
}

// ---- Interrupts ----------------------------------------------------------------------

// The highest-priority pending source among those IER enables.
uint8_t HostUart::InterruptIdent() const {
  if ((ier_ & Ier::LineStatus) && (lsrErrors_ & Lsr::Errors)) return Iir::LineStatus;
  if (ier_ & Ier::RxData) {
    if (timeoutPending_) return Iir::RxTimeout;
    const uint8_t trigger =
        FifoWorks() ? Fcr::kTriggerLevels[(fcr_ & Fcr::TriggerMask) >> Fcr::TriggerShift] : 1;
    if (rx_.count >= trigger) return Iir::RxData;
  }
  if ((ier_ & Ier::ThrEmpty) && thrPending_) return Iir::ThrEmpty;
  if ((ier_ & Ier::ModemStatus) && (msr_ & Msr::Deltas)) return Iir::ModemStatus;
  return Iir::NonePending;
}

// The interrupt output reaches the IRQ line only while OUT2 is on.
void HostUart::UpdateInterrupt() {
  const bool level = InterruptIdent() != Iir::NonePending && (mcr_ & Mcr::Out2);
  if (level == irqLevel_) return;
  irqLevel_ = level;
  if (irq_ != nullptr) irq_->SetLevel(level);
}

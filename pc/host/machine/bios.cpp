// BIOS data and services: the timer tick count, the model byte, the configuration table,
// the serial service of interrupt 14h.
#include "pc/host/machine/bios.h"
#include "pc/cpu.h"
#include "pc/host/devices/uart_registers.h"
#include "pc/host/machine/clock.h"
#include "pc/host/machine/interrupts.h"
#include "pc/host/machine/machine.h"
#include "pc/host/machine/scheduler.h"
#include "pc/timer_clock.h"

namespace {

// The count goes back to 0 after 1800B0h ticks, at midnight.
constexpr uint32_t kTicksPerDay = 0x1800B0;
constexpr uint64_t kTickReadNanos = 1000;
constexpr uint8_t kTimerIrq = 0;

// The BIOS's tick count maps the day linearly on 1800B0h ticks, which is the timer's rate
// (65536 counts a tick) to within three ticks a day.
static_assert(static_cast<uint64_t>(kPcTimerHertz) * 86400 / kPcTimerCountsPerTick - kTicksPerDay <
              3);

// Ticks since 1970-01-01 00:00 local at time of day `localNanos`.
int64_t TickAt(int64_t localNanos) {
  const __int128 scaled = static_cast<__int128>(localNanos) * kTicksPerDay;
  const __int128 perDay = kNanosPerDay;
  return static_cast<int64_t>(scaled >= 0 ? scaled / perDay : (scaled - perDay + 1) / perDay);
}

// The first nanosecond of local time at which tick `tick` has begun.
int64_t StartOfTick(int64_t tick) {
  const __int128 nanos = static_cast<__int128>(tick) * kNanosPerDay;
  return static_cast<int64_t>(nanos >= 0 ? (nanos + kTicksPerDay - 1) / kTicksPerDay
                                         : nanos / kTicksPerDay);
}

// The serial service's COM table and functions.
constexpr uint16_t kComTable[] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
namespace Int14 {
constexpr uint8_t Initialise = 0x00;
constexpr uint8_t Send = 0x01;
constexpr uint8_t Receive = 0x02;
constexpr uint8_t Status = 0x03;
constexpr uint8_t TimedOut = 0x80;  // in AH
// AH after receiving: the line status's error bits only.
constexpr uint16_t LineStatusInAh = 0xFF00;
constexpr uint16_t LineErrorsInAh = static_cast<uint16_t>(host_uart::Lsr::Errors << 8);
// AL of function 00h: the rate's code in bits 7-5, the line settings (LCR's) in bits 4-0.
constexpr uint8_t BaudShift = 5;
constexpr uint8_t LineBits = 0x1F;
constexpr uint16_t kRates[] = {110, 150, 300, 600, 1200, 2400, 4800, 9600};
// The BIOS polls a register this often before it reports a time-out.
constexpr int kPolls = 1000;
}  // namespace Int14

uint16_t Register(uint16_t base, host_uart::Reg reg) {
  return static_cast<uint16_t>(base + static_cast<uint16_t>(reg));
}

uint16_t ComStatus(uint16_t base) {
  return static_cast<uint16_t>(PcPortIn(Register(base, host_uart::Reg::LineStatus)) << 8 |
                               PcPortIn(Register(base, host_uart::Reg::ModemStatus)));
}

bool PollLineStatus(uint16_t base, uint8_t bit) {
  for (int i = 0; i < Int14::kPolls; ++i)
    if (PcPortIn(Register(base, host_uart::Reg::LineStatus)) & bit) return true;
  return false;
}

}  // namespace

void HostBiosTimer::Start() {
  if (started_) return;
  started_ = true;
  lastTick_ = TickAt(HostClockTickBaseNanos());
  due_ = Due();
}

// The time of day runs with the machine clock, so the next tick's machine time holds until
// the time of day is set again.
uint64_t HostBiosTimer::Due() const {
  const int64_t local = HostClockTickBaseNanos();
  const int64_t due = StartOfTick(lastTick_ + 1) - local;
  return HostClockNanos() + static_cast<uint64_t>(due > 0 ? due : 0);
}

uint64_t HostBiosTimer::NextEventNanos() {
  Start();
  return due_;
}

// Counter 0's output rises once a tick, where IRQ 0's request is latched. It is held high
// through the tick (on a PC it falls half way), so that the request stays up until it is
// taken however long interrupts are off and the tick stays the only event of the timer; a
// request not taken by the next tick is withdrawn there and raised again.
void HostBiosTimer::RunUntil(uint64_t) {
  Start();
  const int64_t tick = TickAt(HostClockTickBaseNanos());
  if (tick != lastTick_) {
    lastTick_ = tick;
    HostIrqLine* line = HostIrq(kTimerIrq);
    line->SetLevel(false);
    line->SetLevel(true);
  }
  due_ = Due();
}

uint32_t PcBiosTicks() {
  HostSchedulerNoteClockRead();
  HostAdvance(kTickReadNanos);
  const int64_t local = HostClockTickBaseNanos();
  const int64_t midnight = HostDayOfLocal(local) * static_cast<int64_t>(kNanosPerDay);
  const int64_t ticks = TickAt(local) - TickAt(midnight);
  return static_cast<uint32_t>(ticks % kTicksPerDay);
}

uint8_t PcBiosModelByte() {
  return TheMachine().config.biosModel;
}

bool PcSystemConfigTable(uint8_t* out, uint8_t count) {
  const std::vector<uint8_t>& table = TheMachine().config.systemConfigTable;
  if (table.empty()) return false;
  for (uint8_t i = 0; i < count; ++i) out[i] = i < table.size() ? table[i] : 0;
  return true;
}

void HostBiosInt14(PcRegisters* registers) {
  using host_uart::Reg;
  const uint8_t function = static_cast<uint8_t>(registers->ax >> 8);
  if (function > Int14::Status || registers->dx >= sizeof kComTable / sizeof kComTable[0]) return;
  const uint16_t base = kComTable[registers->dx];
  const uint8_t al = static_cast<uint8_t>(registers->ax);
  switch (function) {
    case Int14::Initialise: {
      const uint16_t divisor =
          static_cast<uint16_t>(host_uart::kBaudClock / Int14::kRates[al >> Int14::BaudShift]);
      PcPortOut(Register(base, Reg::LineControl), host_uart::Lcr::Dlab);
      PcPortOut(Register(base, Reg::Data), static_cast<uint8_t>(divisor));
      PcPortOut(Register(base, Reg::IntEnable), static_cast<uint8_t>(divisor >> 8));
      PcPortOut(Register(base, Reg::LineControl), al & Int14::LineBits);
      registers->ax = ComStatus(base);
      return;
    }
    case Int14::Send: {
      const bool ready = PollLineStatus(base, host_uart::Lsr::ThrEmpty);
      if (ready) PcPortOut(Register(base, Reg::Data), al);
      registers->ax = static_cast<uint16_t>((ComStatus(base) & Int14::LineStatusInAh) |
                                            (ready ? 0 : Int14::TimedOut << 8) | al);
      return;
    }
    case Int14::Receive: {
      const bool ready = PollLineStatus(base, host_uart::Lsr::DataReady);
      const uint8_t byte = ready ? PcPortIn(Register(base, Reg::Data)) : 0;
      registers->ax = static_cast<uint16_t>((ComStatus(base) & Int14::LineErrorsInAh) |
                                            (ready ? 0 : Int14::TimedOut << 8) | byte);
      return;
    }
    default:
      registers->ax = ComStatus(base);
  }
}

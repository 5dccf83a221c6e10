// The plain BIOS's serial service: functions 00h-03h by polling the UART's registers.
#include "pc/host/devices/bios_serial.h"

#include "pc/host/devices/uart_registers.h"

namespace {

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

uint16_t ComStatus(HostBus& bus, uint16_t base) {
  return static_cast<uint16_t>(bus.In(Register(base, host_uart::Reg::LineStatus)) << 8 |
                               bus.In(Register(base, host_uart::Reg::ModemStatus)));
}

bool PollLineStatus(HostBus& bus, uint16_t base, uint8_t bit) {
  for (int i = 0; i < Int14::kPolls; ++i)
    if (bus.In(Register(base, host_uart::Reg::LineStatus)) & bit) return true;
  return false;
}

}  // namespace

void HostBiosSerial::Call(PcRegisters* registers) {
  using host_uart::Reg;
  const uint8_t function = static_cast<uint8_t>(registers->ax >> 8);
  if (function > Int14::Status || registers->dx >= sizeof kComTable / sizeof kComTable[0]) return;
  const uint16_t base = kComTable[registers->dx];
  const uint8_t al = static_cast<uint8_t>(registers->ax);
  switch (function) {
    case Int14::Initialise: {
      const uint16_t divisor =
          static_cast<uint16_t>(host_uart::kBaudClock / Int14::kRates[al >> Int14::BaudShift]);
      bus_.Out(Register(base, Reg::LineControl), host_uart::Lcr::Dlab);
      bus_.Out(Register(base, Reg::Data), static_cast<uint8_t>(divisor));
      bus_.Out(Register(base, Reg::IntEnable), static_cast<uint8_t>(divisor >> 8));
      bus_.Out(Register(base, Reg::LineControl), al & Int14::LineBits);
      registers->ax = ComStatus(bus_, base);
      return;
    }
    case Int14::Send: {
      const bool ready = PollLineStatus(bus_, base, host_uart::Lsr::ThrEmpty);
      if (ready) bus_.Out(Register(base, Reg::Data), al);
      registers->ax = static_cast<uint16_t>((ComStatus(bus_, base) & Int14::LineStatusInAh) |
                                            (ready ? 0 : Int14::TimedOut << 8) | al);
      return;
    }
    case Int14::Receive: {
      const bool ready = PollLineStatus(bus_, base, host_uart::Lsr::DataReady);
      const uint8_t byte = ready ? bus_.In(Register(base, Reg::Data)) : 0;
      registers->ax = static_cast<uint16_t>((ComStatus(bus_, base) & Int14::LineErrorsInAh) |
                                            (ready ? 0 : Int14::TimedOut << 8) | byte);
      return;
    }
    default:
      registers->ax = ComStatus(bus_, base);
  }
}

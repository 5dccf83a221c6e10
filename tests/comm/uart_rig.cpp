#include "uart_rig.h"

#include "comm/open_port_table.h"
#include "comm/port_driver_table.h"
#include "comm/uart_setup.h"
#include "pc/host/host_clock.h"

namespace uart_rig {

namespace {
std::vector<CallerScriptEvent> Script(const std::string& text) {
  std::vector<CallerScriptEvent> events;
  std::string error;
  EXPECT_TRUE(ParseCallerScript(text.data(), text.size(), &events, &error)) << error;
  return events;
}
}  // namespace

uint64_t NowNanos() {
  return HostClockNanos();
}

void Controller::Write(uint16_t offset, uint8_t value) {
  if (offset == 1) {
    mask = value;
    return;
  }
  if (value != 0x20) return;
  ++endOfInterrupts;
  for (uint8_t bit = 0; bit < 8; ++bit) {
    if (inService & (1u << bit)) {
      inService = static_cast<uint8_t>(inService & ~(1u << bit));
      return;
    }
  }
}

ControllerPair::ControllerPair() {
  first.mask = 0xF8;
}

void ControllerPair::Request(uint8_t irq) {
  Controller& c = irq < 8 ? first : second;
  c.requests = static_cast<uint8_t>(c.requests | (1u << (irq % 8)));
  if (irq >= 8) first.requests = static_cast<uint8_t>(first.requests | 0x04);
}

// Fixed priority: IRQ 0, 1, then 8..15 through the cascade, then 3..7.
bool ControllerPair::TakeInterrupt(uint8_t* vector) {
  for (uint8_t bit = 0; bit < 8; ++bit) {
    const uint8_t b = static_cast<uint8_t>(1u << bit);
    if (first.inService & b) return false;
    if (!(first.requests & b) || (first.mask & b)) continue;
    if (bit != 2) {
      first.requests = static_cast<uint8_t>(first.requests & ~b);
      first.inService = static_cast<uint8_t>(first.inService | b);
      *vector = static_cast<uint8_t>(0x08 + bit);
      return true;
    }
    for (uint8_t s = 0; s < 8; ++s) {
      const uint8_t sb = static_cast<uint8_t>(1u << s);
      if (second.inService & sb) return false;
      if (!(second.requests & sb) || (second.mask & sb)) continue;
      second.requests = static_cast<uint8_t>(second.requests & ~sb);
      second.inService = static_cast<uint8_t>(second.inService | sb);
      first.inService = static_cast<uint8_t>(first.inService | b);
      if (second.requests == 0) first.requests = static_cast<uint8_t>(first.requests & ~b);
      *vector = static_cast<uint8_t>(0x70 + s);
      return true;
    }
  }
  return false;
}

void IrqLine::SetLevel(bool high) {
  if (high && !level) pair->Request(irq);
  level = high;
}

Port::Port(HostUartType type, uint32_t baud, const std::string& script, IrqLine* irq)
    : line(Script(script)), uart(type, baud, "COM", irq, &line, &capture, NowNanos()) {}

std::vector<uint8_t> Port::WritesTo(uint16_t offset) const {
  std::vector<uint8_t> values;
  for (const RegisterWrite& w : writes)
    if (w.offset == offset) values.push_back(w.value);
  return values;
}

Rig::Rig() {
  PcHostMachineReset();
  HostClockStart(false);  // virtual time from 0, where the callers' scripts count from
  HostSetInterruptController(&pics);
  HostBusMap(0x20, 2, &pics.first);
  HostBusMap(0xA0, 2, &pics.second);
  OpenPortTableClear();
  ComAddressTableReset();
  InstallUartDriver();
  UartDriverStart();
  PortStatus = 0;
}

Rig::~Rig() {
  // A port a test left open goes with the machine.
  for (PortHandle& handle : OpenPortTable)
    if (handle != nullptr) handle->CloseHook(handle);
  PcHostMachineReset();
}

Port& Rig::AddUart(uint16_t base, uint8_t irq, HostUartType type, const std::string& script,
                   uint32_t baud) {
  lines_.push_back(std::make_unique<IrqLine>());
  lines_.back()->pair = &pics;
  lines_.back()->irq = irq;
  ports_.push_back(std::make_unique<Port>(type, baud, script, lines_.back().get()));
  Port& port = *ports_.back();
  HostBusMap(base, 8, &port);
  HostAddTimedDevice(&port.uart);
  PcReleaseTimeSlice();  // the script's events at time 0
  return port;
}

void Rig::RunFor(uint64_t nanos) {
  const uint64_t end = NowNanos() + nanos;
  while (NowNanos() < end) PcReleaseTimeSlice();
}

std::vector<uint8_t> Rig::UartState(Port& port) {
  HostUart& u = port.uart;
  const uint8_t lcr = u.Read(kLcr);
  u.Write(kLcr, static_cast<uint8_t>(lcr | 0x80));
  const uint8_t dll = u.Read(0), dlm = u.Read(1);
  u.Write(kLcr, lcr);
  return {u.Read(kIer), lcr, u.Read(kMcr), dll, dlm};
}

}  // namespace uart_rig

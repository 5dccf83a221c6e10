#include "uart_rig.h"

#include "comm/com_address_table.h"
#include "comm/open_port_table.h"
#include "comm/port_driver_table.h"
#include "comm/uart_probe.h"
#include "comm/uart_setup.h"
#include "tests/support/script_events.h"

namespace uart_rig {

namespace {

HeapFailureAnswer ReturnEmpty(uint16_t) {
  return HeapFailureAnswer::ReturnEmpty;
}
}  // namespace

void PrepareAsTheDoorDoes(uint16_t base) {
  UartProbeType(base, false);
  if (!UartFifoEnabled(base)) UartSetFifo(base, true, 8);
}

Port::Port(HostUartType type, uint32_t baud, const std::string& script, HostIrqLine* irq,
           const HostClock* clock)
    : line(ScriptEvents(script)), uart(type, baud, "COM", irq, &line, &capture, clock) {}

std::vector<uint8_t> Port::WritesTo(uint16_t offset) const {
  std::vector<uint8_t> values;
  for (const RegisterWrite& w : writes)
    if (w.offset == offset) values.push_back(w.value);
  return values;
}

namespace {

// No COM port of the machine's own, then what the test changes.
HostMachineConfig RigConfig(const std::function<void(HostMachineConfig&)>& configure) {
  HostMachineConfig config = HostTestMachineConfig();
  for (HostComConfig& com : config.com) com.type = HostUartType::None;
  if (configure) configure(config);
  return config;
}

}  // namespace

Rig::Rig(const std::function<void(HostMachineConfig&)>& configure)
    : machine_(RigConfig(configure)) {
  pics.first.pic = &machine_->interrupts.master;
  pics.second.pic = &machine_->interrupts.slave;
  machine_->bus.Map(0x20, 2, &pics.first);
  machine_->bus.Map(0xA0, 2, &pics.second);
  OpenPortTableClear();
  ComAddressTableReset();
  InstallUartDriver();
  UartDriverStart();
  previousHeapHandler_ = SetHeapFailureHandler(ReturnEmpty);
  PortStatus = 0;
}

Rig::~Rig() {
  // A port a test left open goes with the machine.
  for (PortHandle& handle : OpenPortTable)
    if (handle != nullptr) handle->CloseHook(handle);
  for (const std::unique_ptr<Port>& port : ports_) {
    machine_->scheduler.Remove(&port->uart);
    machine_->bus.Unmap(port.get());
  }
  machine_->bus.Unmap(&pics.first);
  machine_->bus.Unmap(&pics.second);
  SetHeapFailureHandler(previousHeapHandler_);
}

Port& Rig::AddUart(uint16_t base, uint8_t irq, HostUartType type, const std::string& script,
                   uint32_t baud) {
  ports_.push_back(
      std::make_unique<Port>(type, baud, script, machine_->interrupts.Irq(irq), &machine_->clock));
  Port& port = *ports_.back();
  machine_->bus.Map(base, 8, &port);
  machine_->scheduler.Add(&port.uart);
  RunFor(1);  // the script's events at time 0
  return port;
}

void Rig::RunFor(uint64_t nanos) {
  machine_->scheduler.Advance(nanos);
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

#include "uart_rig.h"

#include "comm/com_address_table.h"
#include "comm/open_port_table.h"
#include "comm/port_driver_table.h"
#include "comm/uart_probe.h"
#include "comm/uart_setup.h"
#include "pc/host/machine/bus.h"
#include "pc/host/machine/clock.h"
#include "pc/host/machine/interrupts.h"
#include "pc/host/machine/machine.h"
#include "pc/host/machine/scheduler.h"
#include "tests/support/script_events.h"

namespace uart_rig {

namespace {
constexpr uint64_t kStepNanos = 100000;  // RunUntil looks every 100 us

HeapFailureAnswer ReturnEmpty(uint16_t) {
  return HeapFailureAnswer::ReturnEmpty;
}
}  // namespace

uint64_t NowNanos() {
  return HostClockNanos();
}
void Step() {
  HostAdvance(kStepNanos);
}

void PrepareAsTheDoorDoes(uint16_t base) {
  UartProbeType(base, false);
  if (!UartFifoEnabled(base)) UartSetFifo(base, true, 8);
}

Port::Port(HostUartType type, uint32_t baud, const std::string& script, uint8_t irq)
    : line(ScriptEvents(script)),
      uart(type, baud, "COM", HostIrq(irq), &line, &capture, HostClockNanos) {}

std::vector<uint8_t> Port::WritesTo(uint16_t offset) const {
  std::vector<uint8_t> values;
  for (const RegisterWrite& w : writes)
    if (w.offset == offset) values.push_back(w.value);
  return values;
}

Rig::Rig(const std::function<void(HostMachineConfig&)>& configure) {
  HostMachineConfig config = HostTestMachineConfig();
  for (HostComConfig& com : config.com) com.type = HostUartType::None;
  if (configure) configure(config);
  HostMachineReset(config);
  pics.first.pic = &TheMachine().interrupts.master;
  pics.second.pic = &TheMachine().interrupts.slave;
  HostBusMap(0x20, 2, &pics.first);
  HostBusMap(0xA0, 2, &pics.second);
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
    HostRemoveTimedDevice(&port->uart);
    HostBusUnmap(port.get());
  }
  HostBusUnmap(&pics.first);
  HostBusUnmap(&pics.second);
  SetHeapFailureHandler(previousHeapHandler_);
  PcHostMachineReset();
}

Port& Rig::AddUart(uint16_t base, uint8_t irq, HostUartType type, const std::string& script,
                   uint32_t baud) {
  ports_.push_back(std::make_unique<Port>(type, baud, script, irq));
  Port& port = *ports_.back();
  HostBusMap(base, 8, &port);
  HostAddTimedDevice(&port.uart);
  HostAdvance(1);  // the script's events at time 0
  return port;
}

void Rig::RunFor(uint64_t nanos) {
  HostAdvance(nanos);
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

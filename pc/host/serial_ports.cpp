// The COM ports: each UART with its line and capture, on the bus and in the scheduler.
#include "serial_ports.h"

#include <cstdio>

#include "host_bus.h"
#include "host_clock.h"
#include "host_interrupts.h"
#include "host_message.h"
#include "host_scheduler.h"
#include "uart_registers.h"

namespace {

constexpr char kScriptPrefix[] = "script:";
constexpr size_t kScriptPrefixSize = sizeof kScriptPrefix - 1;

}  // namespace

bool HostSerialPorts::Start(const HostMachineConfig& config, std::string* error) {
  for (int i = 0; i < kHostComPorts; ++i)
    if (!StartPort(i, config.com[i], error)) return false;
  return true;
}

bool HostSerialPorts::StartPort(int index, const HostComConfig& com, std::string* error) {
  if (com.type == HostUartType::None) return true;
  Port& port = ports_[index];
  std::snprintf(port.name, sizeof port.name, "COM%d", index + 1);
  const std::string number = std::to_string(index + 1);

  if (com.line.compare(0, kScriptPrefixSize, kScriptPrefix) == 0) {
    std::vector<CallerScriptEvent> events;
    std::string why;
    if (!HostScriptLine::Load(com.line.substr(kScriptPrefixSize), &events, &why)) {
      *error = "PCSIM_LINE" + number + ": " + HostEscaped(why);
      return false;
    }
    port.line.reset(new HostScriptLine(std::move(events)));
  } else if (!com.line.empty()) {
    *error = "PCSIM_LINE" + number + ": \"" + HostEscaped(com.line) +
             "\" is no line this machine knows (script:<file>)";
    return false;
  }

  if (!com.capture.empty()) {
    port.capture.reset(new HostLineCapture);
    std::string why;
    if (!port.capture->Open(com.capture, &why)) {
      *error = "PCSIM_CAPTURE" + number + ": " + HostEscaped(why);
      port.capture.reset();
      return false;
    }
  }

  port.uart.reset(new HostUart(com.type, com.baud, port.name, HostIrq(com.irq), port.line.get(),
                               port.capture.get(), HostClockNanos));
  HostBusMap(com.base, host_uart::kRegisterCount, port.uart.get());
  HostAddTimedDevice(port.uart.get());
  return true;
}

void HostSerialPorts::Stop() {
  for (Port& port : ports_) {
    if (port.uart != nullptr) {
      port.uart->RunUntil(port.uart->TransmitterEmptyNanos());
      HostBusUnmap(port.uart.get());
      HostRemoveTimedDevice(port.uart.get());
    }
    port.uart.reset();
    port.capture.reset();
    port.line.reset();
  }
}

HostUart* HostSerialPorts::Uart(int com) {
  return com >= 1 && com <= kHostComPorts ? ports_[com - 1].uart.get() : nullptr;
}

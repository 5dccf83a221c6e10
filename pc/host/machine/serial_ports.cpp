// The COM ports: each UART with its line and capture, on the bus and in the scheduler.
#include "pc/host/machine/serial_ports.h"

#include <algorithm>
#include <cstdio>

#include "pc/host/devices/uart_registers.h"
#include "pc/host/lines/pty_connection.h"
#include "pc/host/lines/socket_connection.h"
#include "pc/host/lines/telnet_connection.h"
#include "pc/host/machine/bus.h"
#include "pc/host/machine/clock.h"
#include "pc/host/machine/interrupts.h"
#include "pc/host/machine/machine.h"
#include "pc/host/machine/message.h"
#include "pc/host/machine/scheduler.h"

namespace {

// How long the exit waits for a connection that takes none of the bytes still queued.
constexpr uint64_t kDrainStallNanos = 10 * kNanosPerSecond;

// The connection a line names (not a script); null with the reason in `error`.
std::unique_ptr<HostConnection> OpenConnection(const HostLineAddress& address,
                                               const std::string& label, std::string* error) {
  switch (address.kind) {
    case HostLineKind::TcpListen:
      return HostAnswerCaller(address.host, address.port, label, error);
    case HostLineKind::Tcp:
      return HostConnectTo(address.host, address.port, error);
    case HostLineKind::Fd:
      return HostOpenInherited(address.fd, error);
    case HostLineKind::Pty:
      return HostOpenPty(address.path, label, error);
    case HostLineKind::Device:
      return HostOpenDevice(address.path, error);
    case HostLineKind::Script:
      break;
  }
  *error = "no connection";
  return nullptr;
}

}  // namespace

bool HostSerialPorts::Start(const HostMachineConfig& config, std::string* error) {
  if (!config.fossilPorts.empty()) fossil_.reset(new HostFossil);
  for (int i = 0; i < kHostComPorts; ++i) {
    const std::vector<uint8_t>& served = config.fossilPorts;
    const bool fossil = std::find(served.begin(), served.end(), i + 1) != served.end();
    if (!StartPort(i, config.com[i], fossil, error)) return false;
  }
  if (fossil_ != nullptr) HostFossilInstall(fossil_.get());
  return true;
}

bool HostSerialPorts::StartPort(int index, const HostComConfig& com, bool fossil,
                                std::string* error) {
  if (com.type == HostUartType::None && !fossil) return true;
  Port& port = ports_[index];
  std::snprintf(port.name, sizeof port.name, "COM%d", index + 1);
  if (!StartLine(index, com, error)) return false;
  // A FOSSIL port's line and capture are the FOSSIL's; it works at the port's rate.
  if (fossil) {
    fossil_->Serve(static_cast<uint8_t>(index), com.baud, port.line.get(), port.capture.get(),
                   HostClockNanos());
  }
  if (com.type == HostUartType::None) return true;
  // A later mapping would hide the device below it (an interrupt controller, another UART).
  for (uint16_t i = 0; i < host_uart::kRegisterCount; ++i) {
    const uint16_t taken = static_cast<uint16_t>(com.base + i);
    if (TheMachine().bus.RangeOf(taken) != nullptr) {
      char text[120];
      std::snprintf(text, sizeof text,
                    "PCSIM_COM%d: base %Xh: port %Xh belongs to another device already", index + 1,
                    com.base, taken);
      *error = text;
      return false;
    }
  }
  port.irq = HostIrq(com.irq);
  port.uart.reset(new HostUart(com.type, com.baud, port.name, port.irq,
                               fossil ? nullptr : port.line.get(),
                               fossil ? nullptr : port.capture.get(), HostClockNanos));
  HostBusMap(com.base, host_uart::kRegisterCount, port.uart.get());
  HostAddTimedDevice(port.uart.get());
  return true;
}

bool HostSerialPorts::StartLine(int index, const HostComConfig& com, std::string* error) {
  Port& port = ports_[index];
  const std::string number = std::to_string(index + 1);

  HostLineAddress address;
  std::string why;
  if (com.line.empty()) {
    // nothing connected
  } else if (!HostParseLineAddress(com.line, &address, &why)) {
    *error = "PCSIM_LINE" + number + ": \"" + HostEscaped(com.line) + "\": " + why;
    return false;
  } else if (address.kind == HostLineKind::Script) {
    std::vector<CallerScriptEvent> events;
    if (!HostScriptLine::Load(address.path, &events, &why)) {
      *error = "PCSIM_LINE" + number + ": " + HostEscaped(why);
      return false;
    }
    port.line.reset(new HostScriptLine(std::move(events)));
  } else if (!StartConnection(index, address, error)) {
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
    const std::string shared = SharerOf(index);
    if (!shared.empty()) {
      *error = "PCSIM_CAPTURE" + number + ": " + HostEscaped(com.capture) + " is also " + shared +
               "'s file (each needs a file of its own)";
      port.capture.reset();
      return false;
    }
  }
  return true;
}

bool HostSerialPorts::StartConnection(int index, const HostLineAddress& address,
                                      std::string* error) {
  const std::string label = "PCSIM_LINE" + std::to_string(index + 1);
  std::string why;
  std::unique_ptr<HostConnection> connection = OpenConnection(address, label, &why);
  if (connection == nullptr) {
    *error = label + ": " + why;
    return false;
  }
  if (address.telnet) connection = HostTelnetConnection(std::move(connection));
  Port& port = ports_[index];
  port.connection =
      new HostConnectionLine(std::move(connection), HostClockNanos, HostClockWallNanos);
  port.line.reset(port.connection);
  HostAddWaitSource(port.connection);
  return true;
}

// The variable whose file the capture of port `index` is as well: an earlier port's
// capture or the trace; "" when it has a file of its own.
std::string HostSerialPorts::SharerOf(int index) const {
  const HostLineCapture& capture = *ports_[index].capture;
  for (int i = 0; i < index; ++i)
    if (ports_[i].capture != nullptr && capture.SameFileAs(ports_[i].capture->FileDescriptor()))
      return "PCSIM_CAPTURE" + std::to_string(i + 1);
  const HostEventLog* trace = TheMachine().trace.get();
  if (trace != nullptr && capture.SameFileAs(trace->FileDescriptor())) return "PCSIM_TRACE";
  return "";
}

// The program has ended: in real time nothing moves the clock but the wall clock now, while
// the last bytes leave.
void HostSerialPorts::Stop() {
  HostClockFollowWall();
  if (fossil_ != nullptr) {
    HostFossilDrain(fossil_.get());
    HostFossilInstall(nullptr);
    fossil_.reset();
  }
  for (Port& port : ports_) {
    if (port.uart != nullptr) {
      port.uart->RunUntil(port.uart->TransmitterEmptyNanos());
      HostBusUnmap(port.uart.get());
      HostRemoveTimedDevice(port.uart.get());
      port.irq->SetLevel(false);
    }
    if (port.connection != nullptr) {
      port.connection->Drain(kDrainStallNanos);
      HostRemoveWaitSource(port.connection);
      port.connection = nullptr;
    }
    port.uart.reset();
    port.capture.reset();
    port.line.reset();
  }
}

HostUart* HostSerialPorts::Uart(int com) {
  return com >= 1 && com <= kHostComPorts ? ports_[com - 1].uart.get() : nullptr;
}

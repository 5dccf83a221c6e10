// The COM ports of the simulated PC: for each configured port a UART at its base and IRQ,
// with what its line is connected to (PCSIM_LINE<n>) and its capture (PCSIM_CAPTURE<n>).
// The board wires one into the machine; a port of type none maps nothing, so its registers
// read FFh. The ports PCSIM_FOSSIL names are served by a resident FOSSIL on interrupt 14h,
// which takes their lines and captures (their UARTs, if any, are left unconnected).
#pragma once

#include <memory>
#include <string>

#include "pc/host/devices/resident_fossil.h"
#include "pc/host/devices/uart.h"
#include "pc/host/lines/connection_line.h"
#include "pc/host/lines/line_capture.h"
#include "pc/host/lines/script_line.h"
#include "pc/host/machine/bus.h"
#include "pc/host/machine/clock.h"
#include "pc/host/machine/interrupts.h"
#include "pc/host/machine/line_address.h"
#include "pc/host/machine/machine_config.h"
#include "pc/host/machine/scheduler.h"
#include "pc/host/machine/trace.h"

class HostSerialPorts {
 public:
  // The ports go on `bus` and `interrupts`' IRQ lines, run with `scheduler` on `clock`, and
  // trace on `trace`; a FOSSIL's requests for other ports go to `bios`.
  HostSerialPorts(HostClock& clock, HostScheduler& scheduler, HostBus& bus,
                  HostInterrupts& interrupts, HostTrace& trace, HostSoftwareService& bios)
      : clock_(clock),
        scheduler_(scheduler),
        bus_(bus),
        interrupts_(interrupts),
        trace_(trace),
        bios_(bios) {}
  HostSerialPorts(const HostSerialPorts&) = delete;
  HostSerialPorts& operator=(const HostSerialPorts&) = delete;
  ~HostSerialPorts() { Stop(); }

  // Builds every configured port, maps it on the bus, connects its IRQ line and adds it to
  // the scheduler. False with a message naming the variable ("PCSIM_LINE1: ...") for a
  // line or a capture that cannot be used; the ports built before it stay.
  bool Start(const HostMachineConfig& config, std::string* error);

  // Lets each UART and the FOSSIL finish sending what they hold (those bytes reach the
  // capture at the times they leave, and a connection not before then), then takes the ports off
  // the machine, lowering their IRQ lines as a card taken out would, and closes their files.
  void Stop();

  // The UART of COM port `com` (1..8); null for a port of type none.
  HostUart* Uart(int com);

 private:
  struct Port {
    char name[16] = {};
    HostIrqLine* irq = nullptr;
    std::unique_ptr<HostSerialLine> line;
    HostConnectionLine* connection = nullptr;  // the line, when it is a real connection
    std::unique_ptr<HostLineCapture> capture;
    std::unique_ptr<HostUart> uart;
  };

  bool StartPort(int index, const HostComConfig& com, bool fossil, std::string* error);
  bool StartLine(int index, const HostComConfig& com, std::string* error);
  bool StartConnection(int index, const HostLineAddress& address, std::string* error);
  std::string SharerOf(int index) const;

  HostClock& clock_;
  HostScheduler& scheduler_;
  HostBus& bus_;
  HostInterrupts& interrupts_;
  HostTrace& trace_;
  HostSoftwareService& bios_;
  Port ports_[kHostComPorts];
  std::unique_ptr<HostFossil> fossil_;
  std::unique_ptr<HostResidentFossil> resident_;
};

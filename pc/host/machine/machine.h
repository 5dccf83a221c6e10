// The simulated PC as one object: its configuration, clock, interrupt controllers and
// vectors, scheduler, bus, BIOS timer, file handles, the devices it owns and the trace
// channel, the console's screen. A program's machine is built once at start from the
// environment; a test builds a fresh one for each test.
#pragma once

#include <stdint.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "pc/host/console/console_screen.h"
#include "pc/host/dos/file_table.h"
#include "pc/host/machine/bios.h"
#include "pc/host/machine/bus.h"
#include "pc/host/machine/clock.h"
#include "pc/host/machine/event_log.h"
#include "pc/host/machine/interrupts.h"
#include "pc/host/machine/machine_config.h"
#include "pc/host/machine/scheduler.h"
#include "pc/host/machine/serial_ports.h"

struct HostMachine {
  HostMachine();
  HostMachine(const HostMachine&) = delete;
  HostMachine& operator=(const HostMachine&) = delete;

  HostMachineConfig config;
  HostClockState clock;
  HostInterrupts interrupts;
  HostScheduler scheduler;
  HostBus bus;
  HostBiosTimer timer;
  HostOpenFile files[kHostHandleCount] = {};
  ConsoleScreen console = {};  // the text screen; the console's operations start it
  // Other devices made for this machine, destroyed with it.
  std::vector<std::unique_ptr<HostPortDevice>> devices;
  HostSerialPorts serialPorts;          // COM1..COM8 with their lines and captures
  std::unique_ptr<HostEventLog> trace;  // PCSIM_TRACE, null when off
  bool programRunning = false;  // set up for the program: the screen dump is written at exit
  std::string speakerLog;
  // What a program must leave as it found it, taken when it starts: the controllers' masks,
  // the vectors, and IER, LCR and MCR of each UART. At its end a difference is traced.
  struct StartState {
    uint8_t masks[2] = {};
    PcVector vectors[HostInterrupts::kVectorCount] = {};
    uint8_t uarts[kHostComPorts][3] = {};
  } atStart;

  // Puts together the parts that hold no outside resources, from `config`.
  void Build();
};

// The one machine of the process, made on first use as a reset makes it.
HostMachine& TheMachine();
// The same object before its first reset: only for references bound at static
// initialisation, when a reset could meet parts of the simulator not yet constructed.
HostMachine& HostMachineObject();

// The machine takes ownership of a device made for it.
void HostMachineOwn(std::unique_ptr<HostPortDevice> device);

// A fresh machine from `config`: open files closed, devices and trace gone and made anew,
// the clock at 0, the controllers and vectors as the BIOS leaves them, a blank screen.
void HostMachineReset(const HostMachineConfig& config);

// Test hook: a fresh machine of the default configuration in virtual time.
void PcHostMachineReset();
HostMachineConfig HostTestMachineConfig();

// Reads the configuration from the environment (a malformed one ends the run with a message
// and level 255 before anything runs), takes the command line, and builds the machine with
// the console on standard output.
void HostMachineStart(int argc, char** argv);

// Writes out everything the machine still holds for the outside world: the console's
// buffered output and remaining screen lines, the screen dump file, the devices' files,
// the trace.
void HostMachineShutdown();

// The command line as the process services give it (argument 0 the program's full path).
void HostProcessStart(int argc, char** argv);

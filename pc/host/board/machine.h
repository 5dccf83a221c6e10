// The simulated PC as one object, wired like a board: it builds each part from its
// configuration and hands each the parts it uses (the clock, the trace, the 8259A pair
// and vectors, the BIOS timer, the scheduler, the bus, the BIOS, the speaker, the console,
// the DOS files, the process, the fault handler, the COM ports with their lines, captures
// and resident FOSSIL). A machine is only ever made whole from a configuration: a test's
// fresh machine is a new one.
#pragma once

#include <stdint.h>

#include "pc/cpu.h"
#include "pc/dos_clock.h"
#include "pc/host/board/serial_ports.h"
#include "pc/host/console/console.h"
#include "pc/host/devices/bios_serial.h"
#include "pc/host/devices/speaker.h"
#include "pc/host/dos/dos_files.h"
#include "pc/host/dos/faults.h"
#include "pc/host/dos/process.h"
#include "pc/host/machine/bios.h"
#include "pc/host/machine/bus.h"
#include "pc/host/machine/clock.h"
#include "pc/host/machine/interrupts.h"
#include "pc/host/machine/machine_config.h"
#include "pc/host/machine/scheduler.h"
#include "pc/host/machine/trace.h"

class HostMachine {
 public:
  // The machine of `config`: the clock at 0, the controllers and vectors as the BIOS
  // leaves them, a blank screen, no open file, the trace and the COM ports opened. A trace,
  // line or capture that cannot be used ends the run with a message and level 255.
  explicit HostMachine(const HostMachineConfig& config);
  HostMachine(const HostMachine&) = delete;
  HostMachine& operator=(const HostMachine&) = delete;

  // What a program's run adds to it: the console on standard output (a terminating signal
  // reaches the console through `entries`), and at the end the screen dump and the trace
  // of what the program left other than it found it.
  void StartProgram(const ConsoleSignalEntries& entries);

  // Writes out everything the machine still holds for the outside world: the console's
  // buffered output and remaining screen lines, the screen dump file, the ports' last
  // bytes, the trace.
  void Shutdown();

  // The date and time as DOS gives them: a look at the clock.
  void GetDate(PcDate* date);
  void GetTime(PcTime* time);
  // The time of day stands still at the given local time; RunClock lets it run on.
  void SetClock(int year, int month, int day, int hour, int minute, int second);
  void RunClock();
  // Interrupt 14h through its vector.
  void Int14(PcRegisters* registers) { interrupts.Int14(registers, biosSerial); }

  // The parts, each built after those it is handed.
  const HostMachineConfig config;
  HostClock clock;
  HostTrace trace;
  HostInterrupts interrupts;
  HostBiosTimer timer;
  HostScheduler scheduler;
  HostBus bus;
  HostBios bios;
  HostBiosSerial biosSerial;
  HostSpeaker speaker;
  HostConsole console;
  HostDosFiles files;
  HostProcess process;
  HostFaults faults;
  HostSerialPorts serialPorts;

 private:
  // What a program must leave as it found it, taken when it starts: the controllers'
  // masks, the vectors, and IER, LCR and MCR of each UART. At its end a difference is
  // traced.
  struct StartState {
    uint8_t masks[2] = {};
    PcVector vectors[HostInterrupts::kVectorCount] = {};
    uint8_t uarts[kHostComPorts][3] = {};
  };
  StartState TakeState();
  void TraceStateLeft();

  bool programRunning_ = false;  // the screen dump is written at exit
  StartState atStart_;
};

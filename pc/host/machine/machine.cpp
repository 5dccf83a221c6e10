// The simulated PC as a whole: built from its configuration, reset whole for a test, its
// output to the outside world written at exit.
#include "pc/host/machine/machine.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>

#include "pc/host/console/console.h"
#include "pc/host/console/console_dump.h"
#include "pc/host/console/console_output.h"
#include "pc/host/devices/speaker.h"
#include "pc/host/devices/uart_registers.h"
#include "pc/host/lines/open_without_waiting.h"
#include "pc/host/machine/message.h"
#include "pc/host/machine/terminating_signals.h"
#include "pc/host/machine/trace_events.h"

namespace {

constexpr uint8_t kConfigErrorLevel = 255;

void CloseFiles(HostMachine& machine) {
  for (PcHandle handle = kHostFirstFileHandle; handle < kHostHandleCount; ++handle) {
    HostOpenFile& file = machine.files[handle];
    if (file.used) close(file.fd);
    file = HostOpenFile{};
  }
}

void CloseTrace(HostMachine& machine) {
  machine.trace.reset();
}

// Not waiting for a reader: a pipe that nobody reads is an error, not a hang.
void OpenTrace(HostMachine& machine) {
  if (machine.config.trace.empty()) return;
  const int fd =
      HostOpenWithoutWaiting(machine.config.trace, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC);
  if (fd < 0)
    HostFatal("PCSIM_TRACE: cannot write \"%s\"", HostEscaped(machine.config.trace).c_str());
  machine.trace.reset(new HostEventLog);
  machine.trace->Attach(fd, "");
}

// The UART registers that reading leaves alone: IER, LCR and MCR.
constexpr host_uart::Reg kKeptUartRegisters[3] = {
    host_uart::Reg::IntEnable, host_uart::Reg::LineControl, host_uart::Reg::ModemControl};
constexpr const char* kKeptUartNames[3] = {"IER", "LCR", "MCR"};
constexpr const char* kControllerNames[2] = {"first", "second"};

using StartState = HostMachine::StartState;

StartState TakeState(HostMachine& machine) {
  StartState state;
  state.masks[0] = machine.interrupts.master.Mask();
  state.masks[1] = machine.interrupts.slave.Mask();
  for (int i = 0; i < HostInterrupts::kVectorCount; ++i)
    state.vectors[i] = machine.interrupts.vectors[i];
  for (int com = 0; com < kHostComPorts; ++com) {
    HostUart* uart = machine.serialPorts.Uart(com + 1);
    for (int r = 0; r < 3 && uart != nullptr; ++r)
      state.uarts[com][r] = uart->Read(static_cast<uint16_t>(kKeptUartRegisters[r]));
  }
  return state;
}

// A program that ends with a vector pointing into it, an IRQ unmasked or a UART's
// interrupts on leaves the next program a machine that fails at the next interrupt.
void TraceStateLeft(HostMachine& machine) {
  if (machine.trace == nullptr) return;
  const StartState now = TakeState(machine);
  const StartState& was = machine.atStart;
  for (int c = 0; c < 2; ++c)
    if (now.masks[c] != was.masks[c])
      HostTraceEvent<HostTraceId::ExitMask>(kControllerNames[c], now.masks[c], was.masks[c]);
  for (int i = 0; i < HostInterrupts::kVectorCount; ++i)
    if (now.vectors[i] != was.vectors[i])
      HostTraceEvent<HostTraceId::ExitVector>(i, now.vectors[i], was.vectors[i]);
  for (int com = 0; com < kHostComPorts; ++com)
    for (int r = 0; r < 3; ++r)
      if (now.uarts[com][r] != was.uarts[com][r])
        HostTraceEvent<HostTraceId::ExitUartRegister>(com + 1, kKeptUartNames[r], now.uarts[com][r],
                                                      was.uarts[com][r]);
}

// Set by the first reset: until then the machine has only the parts that Build makes.
bool machineReset = false;

}  // namespace

HostMachine& HostMachineObject() {
  static HostMachine machine;
  return machine;
}

HostMachine& TheMachine() {
  // A machine in its first use is the machine a reset makes (its UARTs and lines started),
  // so that no test depends on whether another reset the machine before it.
  if (!machineReset) HostMachineReset(HostTestMachineConfig());
  return HostMachineObject();
}

HostMachine::HostMachine() {
  config = HostTestMachineConfig();
  Build();
}

void HostMachine::Build() {
  HostClockStart(&clock, config);
  interrupts.Reset();
  bus.ranges.clear();
  bus.ranges.push_back(HostBus::Range{kHostPicMasterPort, kHostPicPorts, &interrupts.master});
  bus.ranges.push_back(HostBus::Range{kHostPicSlavePort, kHostPicPorts, &interrupts.slave});
  timer.Reset();
  scheduler = HostScheduler{};
  scheduler.devices.push_back(&timer);
  scheduler.idleHooks.push_back(ConsoleOutputIdle);
  speakerLog.clear();
}

void HostMachineOwn(std::unique_ptr<HostPortDevice> device) {
  TheMachine().devices.push_back(std::move(device));
}

HostMachineConfig HostTestMachineConfig() {
  HostMachineConfig config;
  HostDefaultMachineConfig(&config);
  config.virtualTime = true;
  return config;
}

void HostMachineReset(const HostMachineConfig& config) {
  machineReset = true;
  HostMachine& machine = HostMachineObject();
  machine.serialPorts.Stop();
  machine.devices.clear();
  CloseFiles(machine);
  CloseTrace(machine);
  machine.config = config;
  machine.Build();
  PcHostConsoleReset();
  OpenTrace(machine);
  std::string error;
  if (!machine.serialPorts.Start(machine.config, &error)) HostFatal("%s", error.c_str());
  // As a board starts its door once it has answered, the machine starts when its lines are
  // up: the clock and the time of day from the call, not from the wait for the caller.
  // Nothing has moved the clock yet.
  HostClockStart(&machine.clock, machine.config);
  machine.timer.Reset();
  machine.atStart = TakeState(machine);
}

void PcHostMachineReset() {
  HostMachineReset(HostTestMachineConfig());
}

void HostMachineStart(int argc, char** argv) {
  // A file-size limit makes a write come up short (a full disk to the program) instead of
  // ending the process; a closed output pipe loses the output but not the run.
  signal(SIGXFSZ, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
  // Before any line is opened: a signal that ends the run puts back what the lines changed.
  HostCatchTerminatingSignals();
  HostMachineConfig config;
  std::string error;
  if (!HostReadMachineConfig(&config, &error)) {
    HostNote("%s", error.c_str());
    _exit(kConfigErrorLevel);
  }
  HostProcessStart(argc, argv);
  HostMachineReset(config);
  ConsoleOutputAttachStdout();
  TheMachine().programRunning = true;
}

void HostMachineShutdown() {
  HostMachine& machine = TheMachine();
  ConsoleOutputFinish();
  // A machine that could not be set up leaves no dump: the program never ran.
  const std::string& dump = machine.config.screenDump;
  if (machine.programRunning && !dump.empty() && !ConsoleWriteDump(dump.c_str()))
    std::fprintf(stderr, "PCSIM_SCREEN: cannot write \"%s\"\n", HostEscaped(dump).c_str());
  if (machine.programRunning) TraceStateLeft(machine);
  machine.serialPorts.Stop();
  machine.devices.clear();
  CloseTrace(machine);
}

void HostTrace(const char* format, ...) {
  HostEventLog* trace = TheMachine().trace.get();
  if (trace == nullptr) return;
  char text[512];
  va_list arguments;
  va_start(arguments, format);
  const int size = std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  if (size < 0) return;
  if (static_cast<size_t>(size) < sizeof text) {
    trace->Append(HostClockNanos(), text, static_cast<size_t>(size));
    return;
  }
  std::string longer(static_cast<size_t>(size) + 1, '\0');
  va_start(arguments, format);
  std::vsnprintf(&longer[0], longer.size(), format, arguments);
  va_end(arguments);
  trace->Append(HostClockNanos(), longer.data(), static_cast<size_t>(size));
}

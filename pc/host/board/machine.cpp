// The simulated PC as a whole: built from its configuration, its output to the outside
// world written at exit.
#include "pc/host/board/machine.h"

#include <cstdio>
#include <string>

#include "pc/host/console/console_dump.h"
#include "pc/host/devices/uart_registers.h"
#include "pc/host/machine/message.h"

namespace {

// The UART registers that reading leaves alone: IER, LCR and MCR.
constexpr host_uart::Reg kKeptUartRegisters[3] = {
    host_uart::Reg::IntEnable, host_uart::Reg::LineControl, host_uart::Reg::ModemControl};
constexpr const char* kKeptUartNames[3] = {"IER", "LCR", "MCR"};
constexpr const char* kControllerNames[2] = {"first", "second"};
constexpr uint8_t kTimerIrq = 0;

}  // namespace

HostMachine::HostMachine(const HostMachineConfig& configuration)
    : config(configuration),
      clock(config),
      trace(clock),
      interrupts(trace),
      timer(clock, interrupts.Irq(kTimerIrq)),
      scheduler(clock, interrupts, timer),
      bus(scheduler, interrupts),
      bios(config, clock, scheduler),
      biosSerial(bus),
      console(speaker, scheduler),
      files(config, console),
      serialPorts(clock, scheduler, bus, interrupts, trace, biosSerial) {
  bus.Map(kHostPicMasterPort, kHostPicPorts, &interrupts.master);
  bus.Map(kHostPicSlavePort, kHostPicPorts, &interrupts.slave);
  if (!config.trace.empty() && !trace.Open(config.trace))
    HostFatal("PCSIM_TRACE: cannot write \"%s\"", HostEscaped(config.trace).c_str());
  std::string error;
  if (!serialPorts.Start(config, &error)) HostFatal("%s", error.c_str());
  // As a board starts its door once it has answered, the machine starts when its lines are
  // up: the clock and the time of day from the call, not from the wait for the caller.
  // Nothing has moved the clock yet.
  clock.Start(config);
  timer.Reset();
  atStart_ = TakeState();
}

HostMachine::StartState HostMachine::TakeState() {
  StartState state;
  state.masks[0] = interrupts.master.Mask();
  state.masks[1] = interrupts.slave.Mask();
  for (int i = 0; i < HostInterrupts::kVectorCount; ++i)
    state.vectors[i] = interrupts.Vector(static_cast<uint8_t>(i));
  for (int com = 0; com < kHostComPorts; ++com) {
    HostUart* uart = serialPorts.Uart(com + 1);
    for (int r = 0; r < 3 && uart != nullptr; ++r)
      state.uarts[com][r] = uart->Read(static_cast<uint16_t>(kKeptUartRegisters[r]));
  }
  return state;
}

// A program that ends with a vector pointing into it, an IRQ unmasked or a UART's
// interrupts on leaves the next program a machine that fails at the next interrupt.
void HostMachine::TraceStateLeft() {
  if (trace.FileDescriptor() < 0) return;
  const StartState now = TakeState();
  const StartState& was = atStart_;
  for (int c = 0; c < 2; ++c)
    if (now.masks[c] != was.masks[c])
      trace.Event<HostTraceId::ExitMask>(kControllerNames[c], now.masks[c], was.masks[c]);
  for (int i = 0; i < HostInterrupts::kVectorCount; ++i)
    if (now.vectors[i] != was.vectors[i])
      trace.Event<HostTraceId::ExitVector>(i, now.vectors[i], was.vectors[i]);
  for (int com = 0; com < kHostComPorts; ++com)
    for (int r = 0; r < 3; ++r)
      if (now.uarts[com][r] != was.uarts[com][r])
        trace.Event<HostTraceId::ExitUartRegister>(com + 1, kKeptUartNames[r], now.uarts[com][r],
                                                   was.uarts[com][r]);
}

void HostMachine::StartProgram(const ConsoleSignalEntries& entries) {
  console.Output().AttachStdout(entries);
  programRunning_ = true;
}

void HostMachine::Shutdown() {
  console.Output().Finish();
  // A machine that could not be set up leaves no dump: the program never ran.
  const std::string& dump = config.screenDump;
  if (programRunning_ && !dump.empty() && !ConsoleWriteDump(console.Screen(), dump.c_str()))
    std::fprintf(stderr, "PCSIM_SCREEN: cannot write \"%s\"\n", HostEscaped(dump).c_str());
  if (programRunning_) TraceStateLeft();
  programRunning_ = false;
  serialPorts.Stop();
  trace.Close();
}

void HostMachine::GetDate(PcDate* date) {
  scheduler.NoteClockRead();
  clock.Date(date);
}

void HostMachine::GetTime(PcTime* time) {
  scheduler.NoteClockRead();
  clock.Time(time);
}

void HostMachine::SetClock(int year, int month, int day, int hour, int minute, int second) {
  clock.Set(year, month, day, hour, minute, second);
  timer.Reset();
}

void HostMachine::RunClock() {
  clock.Run();
  timer.Reset();
}

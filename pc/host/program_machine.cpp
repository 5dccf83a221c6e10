// The one binding of the pc/*.h primitives to the machine that runs the program: the
// current machine, and a forward of each primitive to its part.
#include "pc/host/program_machine.h"

#include <signal.h>
#include <unistd.h>

#include "pc/console.h"
#include "pc/cpu.h"
#include "pc/delay.h"
#include "pc/dos_clock.h"
#include "pc/dos_files.h"
#include "pc/dos_process.h"
#include "pc/faults.h"
#include "pc/host/machine/message.h"
#include "pc/host/machine/terminating_signals.h"
#include "pc/speaker.h"

namespace {

constexpr uint8_t kConfigErrorLevel = 255;

// The machine made here (a program's, or a test's that binds none of its own) and the
// one bound. The one made lives until replaced: at the process's end it is left as it is,
// as a PC is switched off (a program's was shut down by its exit).
HostMachine* made = nullptr;
HostMachine* current = nullptr;

void MakeMachine(const HostMachineConfig& config) {
  // The old machine goes first: its ports and files are closed before the new one opens
  // its own.
  if (current == made) current = nullptr;
  delete made;
  made = nullptr;
  made = new HostMachine(config);
  current = made;
}

void MakeTestMachine() {
  MakeMachine(HostTestMachineConfig());
}

// Inline, with the making out of the way: every console call goes through here.
inline HostMachine& Current() {
  if (__builtin_expect(current == nullptr, 0)) MakeTestMachine();
  return *current;
}

// The process's signal handlers and last steps, to the bound machine's parts.
void ConsoleAtSignal() {
  if (current != nullptr) current->console.Output().Terminal().AtSignal();
}

void OnResized(int) {
  if (current != nullptr) current->console.Output().Terminal().OnResized();
}

void OnFault(int signalNumber, siginfo_t* info, void*) {
  if (current != nullptr) current->faults.OnSignal(signalNumber, info);
}

// A fatal message ends the run of the bound machine: its console's output first.
void FinishConsole() {
  if (current != nullptr) current->console.Output().Finish();
}

struct NameFatalEnd {
  NameFatalEnd() { HostSetFatalEnd(HostFatalEnd{FinishConsole, PcExit}); }
} nameFatalEnd;

}  // namespace

HostProgramMachine::HostProgramMachine(HostMachine& machine)
    : previous_(current), previousMade_(current != nullptr && current == made) {
  current = &machine;
}

// The machine made here may have been made anew meanwhile: the new one comes back then.
HostProgramMachine::~HostProgramMachine() {
  current = previousMade_ ? made : previous_;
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
  MakeMachine(config);
  current->process.Start(argc, argv);
  current->StartProgram(ConsoleSignalEntries{ConsoleAtSignal, OnResized});
}

void PcExit(uint8_t level) {
  if (current != nullptr) current->Shutdown();
  _exit(level);
}

// ---- Test hooks ----------------------------------------------------------------------

void HostMachineReset(const HostMachineConfig& config) {
  MakeMachine(config);
}

void PcHostMachineReset() {
  MakeMachine(HostTestMachineConfig());
}

void PcHostSetClock(int year, int month, int day, int hour, int minute, int second) {
  Current().SetClock(year, month, day, hour, minute, second);
}

void PcHostRunClock() {
  Current().RunClock();
}

uint8_t PcHostScreenChar(uint8_t column, uint8_t row) {
  return Current().console.CharAt(column, row);
}

uint8_t PcHostScreenAttr(uint8_t column, uint8_t row) {
  return Current().console.AttrAt(column, row);
}

std::string PcHostScreenRowText(uint8_t row) {
  return Current().console.RowText(row);
}

void PcHostConsoleReset() {
  Current().console.Reset();
}

void PcHostConsoleFlush() {
  Current().console.Output().Flush();
}

std::string PcHostSpeakerLog() {
  return Current().speaker.Log();
}

void PcHostSpeakerLogClear() {
  Current().speaker.ClearLog();
}

void PcHostSetArgs(int argc, const char* const* argv) {
  Current().process.SetArgs(argc, argv);
}

// ---- pc/cpu.h ------------------------------------------------------------------------

uint8_t PcPortIn(uint16_t port) {
  return Current().bus.In(port);
}

void PcPortOut(uint16_t port, uint8_t value) {
  Current().bus.Out(port, value);
}

bool PcInterruptsOff() {
  return Current().interrupts.Off();
}

void PcInterruptsRestore(bool wereOn) {
  Current().interrupts.Restore(wereOn);
}

PcVector PcGetVector(uint8_t number) {
  return Current().interrupts.Vector(number);
}

void PcSetVector(uint8_t number, PcVector vector) {
  Current().interrupts.SetVector(number, vector);
}

PcVector PcMakeVector(PcInterruptHandler handler) {
  return Current().interrupts.MakeVector(handler);
}

uint32_t PcBiosTicks() {
  return Current().bios.Ticks();
}

uint8_t PcBiosModelByte() {
  return Current().bios.ModelByte();
}

bool PcSystemConfigTable(uint8_t* out, uint8_t count) {
  return Current().bios.SystemConfigTable(out, count);
}

void PcInt14(PcRegisters* registers) {
  Current().Int14(registers);
}

void PcReleaseTimeSlice() {
  Current().scheduler.ReleaseTimeSlice();
}

// ---- pc/console.h --------------------------------------------------------------------

void PcConsoleWrite(uint8_t ch) {
  Current().console.Write(ch);
}

size_t PcConsoleWriteUntil(const uint8_t* chars, size_t count, uint32_t stops) {
  return Current().console.WriteUntil(chars, count, stops);
}

void PcConsoleClear() {
  Current().console.Clear();
}

void PcConsoleClearEol() {
  Current().console.ClearEol();
}

void PcConsoleGoto(uint8_t column, uint8_t row) {
  Current().console.Goto(column, row);
}

uint8_t PcConsoleColumn() {
  return Current().console.Column();
}

uint8_t PcConsoleRow() {
  return Current().console.Row();
}

uint8_t PcConsoleAttr() {
  return Current().console.Attr();
}

void PcConsoleSetAttr(uint8_t attr) {
  Current().console.SetAttr(attr);
}

uint8_t PcConsoleAttrAtCursor() {
  return Current().console.AttrAtCursor();
}

uint8_t PcVideoMode() {
  return Current().console.VideoMode();
}

void PcSetVideoMode(uint8_t mode) {
  Current().console.SetVideoMode(mode);
}

void PcConsoleSetDirect(bool direct) {
  Current().console.SetDirect(direct);
}

uint16_t PcConsoleScrollCount() {
  return Current().console.ScrollCount();
}

// ---- pc/delay.h, pc/speaker.h, pc/dos_clock.h ----------------------------------------

void PcDelay(uint16_t milliseconds) {
  Current().console.Delay(milliseconds);
}

void PcSpeakerOn(uint16_t hertz) {
  Current().speaker.On(hertz);
}

void PcSpeakerOff() {
  Current().speaker.Off();
}

void PcGetDate(PcDate* date) {
  Current().GetDate(date);
}

void PcGetTime(PcTime* time) {
  Current().GetTime(time);
}

// ---- pc/dos_files.h ------------------------------------------------------------------

uint16_t PcFileOpen(const char* path, uint8_t mode, PcHandle* handle) {
  return Current().files.Open(path, mode, handle);
}

uint16_t PcFileCreate(const char* path, PcHandle* handle) {
  return Current().files.Create(path, handle);
}

uint16_t PcFileRead(PcHandle handle, void* buffer, uint16_t count, uint16_t* done) {
  return Current().files.Read(handle, buffer, count, done);
}

uint16_t PcFileWrite(PcHandle handle, const void* buffer, uint16_t count, uint16_t* done) {
  return Current().files.Write(handle, buffer, count, done);
}

uint16_t PcFileSeek(PcHandle handle, int32_t offset, uint8_t origin, uint32_t* position) {
  return Current().files.Seek(handle, offset, origin, position);
}

uint16_t PcFileTruncate(PcHandle handle) {
  return Current().files.Truncate(handle);
}

uint16_t PcFileClose(PcHandle handle) {
  return Current().files.Close(handle);
}

uint16_t PcFileDelete(const char* path) {
  return Current().files.Delete(path);
}

uint16_t PcFileFind(const char* path) {
  return Current().files.Find(path);
}

// ---- pc/dos_process.h, pc/faults.h ---------------------------------------------------

uint16_t PcArgCount() {
  return Current().process.ArgCount();
}

uint8_t PcArgText(uint16_t index, char* out, uint8_t capacity) {
  return Current().process.ArgText(index, out, capacity);
}

uint8_t PcEnvText(const char* name, char* out, uint8_t capacity) {
  return HostProcess::EnvText(name, out, capacity);
}

void PcSetFaultHandler(PcFaultHandler handler) {
  Current().faults.SetHandler(handler, OnFault);
}

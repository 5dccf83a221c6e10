#include "runtime/halt.h"

#include "pc/console.h"
#include "pc/dos_process.h"
#include "pc/faults.h"
#include "runtime/number_text.h"
#include "runtime/short_string.h"

// The run time's exit state: the installed exit procedure, the exit code, and whether a
// run-time error is pending (its "error address" is set only by RunError).
namespace {
ExitProcedure currentExitProc = nullptr;
uint8_t exitCode = 0;
bool errorPending = false;

constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kLineFeed = 10;

// The run time's own one-line message for an error that no exit procedure cleared.
void WriteRunErrorMessage() {
  ShortString<32> message("Run-time error ");
  AppendDecimalUnsigned(message, exitCode);
  message.Append('.');
  for (uint8_t i = 0; i < message.Length(); ++i)
    PcConsoleWrite(static_cast<uint8_t>(message.At(i)));
  PcConsoleWrite(kCarriageReturn);
  PcConsoleWrite(kLineFeed);
}

// Runs the exit procedures from the one installed now. Each is taken off before it runs;
// one that re-installs its predecessor keeps the chain going. A halt from inside a
// procedure enters here again and goes on from whatever that procedure left installed.
[[noreturn]] void RunExitChain() {
  while (ExitProcedure procedure = currentExitProc) {
    currentExitProc = nullptr;
    procedure();
  }
  if (errorPending) WriteRunErrorMessage();
  PcExit(exitCode);
}

// The run-time error number of each kind of fault, in the order of PcFault.
constexpr uint8_t kFaultErrors[] = {
    200,  // division by zero
    202,  // stack overflow
    204,  // invalid pointer operation
    207,  // invalid floating point operation
};
static_assert(sizeof kFaultErrors == static_cast<uint8_t>(PcFault::BadFloatingPoint) + 1);

void FaultToRunError(PcFault kind) {
  RunError(kFaultErrors[static_cast<uint8_t>(kind)]);
}

}  // namespace

ExitProcedure SetExitProc(ExitProcedure procedure) {
  ExitProcedure previous = currentExitProc;
  currentExitProc = procedure;
  return previous;
}

ExitProcedure CurrentExitProc() {
  return currentExitProc;
}

void Halt(uint8_t exitLevel) {
  exitCode = exitLevel;
  errorPending = false;
  RunExitChain();
}

void RunError(uint8_t number) {
  exitCode = number;
  errorPending = true;
  RunExitChain();
}

uint8_t ExitCode() {
  return exitCode;
}

bool RunErrorPending() {
  return errorPending;
}

void ClearRunError() {
  errorPending = false;
}

void InstallFaultHandler() {
  PcSetFaultHandler(FaultToRunError);
}

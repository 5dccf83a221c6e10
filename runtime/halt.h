// Ending the program: halts with an exit level, run-time errors, and the chain of exit
// procedures. A halt runs the installed exit procedure; a procedure re-installs the one it
// replaced before it returns, so the chain runs in the reverse order of installation. When
// the chain is done and a run-time error is still pending, the run time prints its own
// one-line message; then the process ends with the exit code.
#pragma once

#include <stdint.h>

using ExitProcedure = void (*)();

// Installs `procedure` and returns the one it replaces (nullptr ends the chain).
ExitProcedure SetExitProc(ExitProcedure procedure);
ExitProcedure CurrentExitProc();

[[noreturn]] void Halt(uint8_t exitLevel);

// Ends the program with run-time error `number` pending (2..162 DOS and I/O errors,
// 200..207 faults).
[[noreturn]] void RunError(uint8_t number);

// The exit code of the halt in progress (its low 8 bits are the exit level).
uint8_t ExitCode();

// A run-time error is pending from the moment RunError is called until it is cleared.
bool RunErrorPending();
// No error pending: the run time then prints nothing. The exit code stays, so that a
// reported error still ends the program with its number.
void ClearRunError();

// Hooks the platform's fault reports (division by zero ...) to RunError. Called once at
// start by the program's entry.
void InstallFaultHandler();

// Hardware faults as run-time errors: the signals of a division by zero, a bad memory
// access or a stack overflow call the program's fault handler, on a stack of their own so
// that it can run even when the program's stack is exhausted. The handler never returns.
#pragma once

#include <signal.h>
#include <stdint.h>

#include "pc/faults.h"

class HostFaults {
 public:
  // The program's handler (null for none: a fault ends the process as the signal does).
  // A signal handler has no object: `entry` is the process's handler of SIGFPE, SIGSEGV
  // and SIGBUS, which brings each signal to OnSignal of the faults of the machine that runs.
  void SetHandler(PcFaultHandler handler, void (*entry)(int, siginfo_t*, void*));

  // A fault signal: the handler gets the fault's kind.
  void OnSignal(int signalNumber, siginfo_t* info);

 private:
  bool IsStackOverflow(const void* address) const;
  PcFault KindOf(int signalNumber, const siginfo_t* info) const;
  void NoteStack();

  PcFaultHandler handler_ = nullptr;
  uintptr_t stackTop_ = 0;
  uintptr_t stackLimit_ = 0;
};

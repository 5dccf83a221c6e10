// Hardware faults as run-time errors: the signals of a division by zero, a bad memory
// access or a stack overflow call the program's fault handler, on a stack of their own so
// that it can run even when the program's stack is exhausted. The handler never returns.
#include <signal.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "pc/faults.h"

namespace {

constexpr size_t kSignalStackSize = 256 * 1024;
// A fault this close below the stack's lowest allowed address counts as a stack overflow.
constexpr uintptr_t kStackGuardSlack = 1024 * 1024;

PcFaultHandler faultHandler = nullptr;
uintptr_t stackTop = 0;
uintptr_t stackLimit = 0;

bool IsStackOverflow(const void* address) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(address);
  if (stackTop == 0 || at >= stackTop) return false;
  const uintptr_t lowest = stackTop > stackLimit ? stackTop - stackLimit : 0;
  return at + kStackGuardSlack >= lowest;
}

PcFault FaultKind(int signalNumber, const siginfo_t* info) {
  switch (signalNumber) {
    case SIGFPE:
      return info->si_code == FPE_INTDIV || info->si_code == FPE_INTOVF ? PcFault::DivisionByZero
                                                                        : PcFault::BadFloatingPoint;
    case SIGSEGV:
      return IsStackOverflow(info->si_addr) ? PcFault::StackOverflow : PcFault::BadPointer;
    default:
      return PcFault::BadPointer;
  }
}

void OnFault(int signalNumber, siginfo_t* info, void*) {
  const PcFaultHandler handler = faultHandler;
  if (handler == nullptr) {
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
    return;
  }
  handler(FaultKind(signalNumber, info));
  std::abort();  // the handler must not return
}

// The top of the main thread's stack from the process's memory map; a guess from a local
// variable where that cannot be read.
uintptr_t StackTop() {
  std::FILE* maps = std::fopen("/proc/self/maps", "r");
  if (maps != nullptr) {
    char line[512];
    while (std::fgets(line, sizeof line, maps) != nullptr) {
      if (std::strstr(line, "[stack]") == nullptr) continue;
      unsigned long low = 0, high = 0;
      if (std::sscanf(line, "%lx-%lx", &low, &high) == 2) {
        std::fclose(maps);
        return static_cast<uintptr_t>(high);
      }
    }
    std::fclose(maps);
  }
  int here = 0;
  return reinterpret_cast<uintptr_t>(&here) + 64 * 1024;
}

void NoteStack() {
  stackTop = StackTop();
  rlimit limit;
  stackLimit = getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                   ? static_cast<uintptr_t>(limit.rlim_cur)
                   : 8 * 1024 * 1024;
}

void InstallSignalStack() {
  static void* stack = nullptr;
  if (stack != nullptr) return;
  stack = std::malloc(kSignalStackSize);
  if (stack == nullptr) return;
  stack_t alternate = {};
  alternate.ss_sp = stack;
  alternate.ss_size = kSignalStackSize;
  sigaltstack(&alternate, nullptr);
}

}  // namespace

void PcSetFaultHandler(PcFaultHandler handler) {
  faultHandler = handler;
  if (handler == nullptr) return;
  if (stackTop == 0) NoteStack();
  InstallSignalStack();
  struct sigaction action = {};
  action.sa_sigaction = OnFault;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  for (int signalNumber : {SIGFPE, SIGSEGV, SIGBUS}) sigaction(signalNumber, &action, nullptr);
}

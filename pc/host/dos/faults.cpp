// Hardware faults as run-time errors: the fault signals on a stack of their own.
#include "pc/host/dos/faults.h"

#include <signal.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

constexpr size_t kSignalStackSize = 256 * 1024;
// A fault this close below the stack's lowest allowed address counts as a stack overflow.
constexpr uintptr_t kStackGuardSlack = 1024 * 1024;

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

void InstallSignalStack() {
  // One for the process: the signals come to its one main thread.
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

bool HostFaults::IsStackOverflow(const void* address) const {
  const uintptr_t at = reinterpret_cast<uintptr_t>(address);
  if (stackTop_ == 0 || at >= stackTop_) return false;
  const uintptr_t lowest = stackTop_ > stackLimit_ ? stackTop_ - stackLimit_ : 0;
  return at + kStackGuardSlack >= lowest;
}

PcFault HostFaults::KindOf(int signalNumber, const siginfo_t* info) const {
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

void HostFaults::NoteStack() {
  stackTop_ = StackTop();
  rlimit limit;
  stackLimit_ = getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                    ? static_cast<uintptr_t>(limit.rlim_cur)
                    : 8 * 1024 * 1024;
}

void HostFaults::OnSignal(int signalNumber, siginfo_t* info) {
  const PcFaultHandler handler = handler_;
  if (handler == nullptr) {
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
    return;
  }
  handler(KindOf(signalNumber, info));
  std::abort();  // the handler must not return
}

void HostFaults::SetHandler(PcFaultHandler handler, void (*entry)(int, siginfo_t*, void*)) {
  handler_ = handler;
  if (handler == nullptr) return;
  if (stackTop_ == 0) NoteStack();
  InstallSignalStack();
  struct sigaction action = {};
  action.sa_sigaction = entry;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  for (int signalNumber : {SIGFPE, SIGSEGV, SIGBUS}) sigaction(signalNumber, &action, nullptr);
}

// One handler for the terminating signals, running the last steps of every part that holds
// output, so that the console's screen and the event files are written out on one signal.
#include "pc/host/machine/terminating_signals.h"

#include <initializer_list>

namespace {

constexpr int kTerminatingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
// The console's two views and the event files (the trace, eight captures) at most.
constexpr int kMostSteps = 16;

HostLastStep volatile steps[kMostSteps] = {};
int stepCount = 0;

void OnTerminatingSignal(int signalNumber) {
  for (int i = 0; i < kMostSteps; ++i)
    if (const HostLastStep step = steps[i]) step();
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

void SetHandlers(void (*handler)(int)) {
  for (int signalNumber : kTerminatingSignals) {
    struct sigaction previous;
    if (sigaction(signalNumber, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN)
      continue;
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // A step that waits in write(2) is not cut short by a second signal.
    for (int other : kTerminatingSignals) sigaddset(&action.sa_mask, other);
    sigaction(signalNumber, &action, nullptr);
  }
}

}  // namespace

void HostAddLastStep(HostLastStep step) {
  for (int i = 0; i < kMostSteps; ++i)
    if (steps[i] == step) return;
  for (int i = 0; i < kMostSteps; ++i) {
    if (steps[i] != nullptr) continue;
    steps[i] = step;
    if (stepCount++ == 0) SetHandlers(OnTerminatingSignal);
    return;
  }
}

void HostRemoveLastStep(HostLastStep step) {
  for (int i = 0; i < kMostSteps; ++i) {
    if (steps[i] != step) continue;
    steps[i] = nullptr;
    if (--stepCount == 0) SetHandlers(SIG_DFL);
    return;
  }
}

void HostHoldTerminatingSignals(sigset_t* previous) {
  sigset_t held;
  sigemptyset(&held);
  for (int signalNumber : kTerminatingSignals) sigaddset(&held, signalNumber);
  sigprocmask(SIG_BLOCK, &held, previous);
}

void HostLetTerminatingSignalsThrough(const sigset_t& previous) {
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

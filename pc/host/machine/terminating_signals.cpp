// One handler for the signals that end a run from outside: what the lines changed is put
// back, then every part's last step runs.
#include "pc/host/machine/terminating_signals.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace {

constexpr int kTerminatingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

enum class UndoKind : uint8_t { FileFlags, Terminal, Link };

struct Undo {
  volatile sig_atomic_t used;
  UndoKind kind;
  int fd;
  int flags;
  termios settings;
  char path[PATH_MAX];
};

// Two changes on each of eight lines and a link, with room to spare.
constexpr int kUndoSlots = 24;
Undo undos[kUndoSlots];

// The console's two views and the event files (the trace, eight captures) at most.
constexpr int kMostSteps = 16;
HostLastStep volatile steps[kMostSteps] = {};

bool installed = false;

void PutBack(const Undo& undo) {
  switch (undo.kind) {
    case UndoKind::FileFlags:
      fcntl(undo.fd, F_SETFL, undo.flags);
      break;
    case UndoKind::Terminal:
      tcsetattr(undo.fd, TCSANOW, &undo.settings);
      break;
    case UndoKind::Link:
      unlink(undo.path);
      break;
  }
}

void OnTerminatingSignal(int signalNumber) {
  for (const Undo& undo : undos)
    if (undo.used) PutBack(undo);
  for (int i = 0; i < kMostSteps; ++i)
    if (const HostLastStep step = steps[i]) step();
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

// A free slot filled by `fill`; used is set only once the rest is in place, so that a
// signal meanwhile sees the slot as free.
template <typename Fill>
int Record(UndoKind kind, Fill fill) {
  HostCatchTerminatingSignals();
  for (int slot = 0; slot < kUndoSlots; ++slot) {
    Undo& undo = undos[slot];
    if (undo.used) continue;
    undo.kind = kind;
    fill(undo);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    undo.used = 1;
    return slot;
  }
  return -1;
}

}  // namespace

void HostCatchTerminatingSignals() {
  if (installed) return;
  installed = true;
  for (int signalNumber : kTerminatingSignals) {
    struct sigaction previous;
    if (sigaction(signalNumber, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN)
      continue;
    struct sigaction action = {};
    action.sa_handler = OnTerminatingSignal;
    sigemptyset(&action.sa_mask);
    // Each of them waits while the handler runs: what it puts back is put back once, and a
    // step that waits in write(2) is not cut short.
    for (int other : kTerminatingSignals) sigaddset(&action.sa_mask, other);
    sigaction(signalNumber, &action, nullptr);
  }
}

void HostAddLastStep(HostLastStep step) {
  HostCatchTerminatingSignals();
  for (int i = 0; i < kMostSteps; ++i)
    if (steps[i] == step) return;
  for (int i = 0; i < kMostSteps; ++i) {
    if (steps[i] != nullptr) continue;
    steps[i] = step;
    return;
  }
}

void HostRemoveLastStep(HostLastStep step) {
  for (int i = 0; i < kMostSteps; ++i)
    if (steps[i] == step) steps[i] = nullptr;
}

int HostUndoFileFlagsAtSignal(int fd, int flags) {
  return Record(UndoKind::FileFlags, [&](Undo& undo) {
    undo.fd = fd;
    undo.flags = flags;
  });
}

int HostUndoTerminalAtSignal(int fd, const termios& settings) {
  return Record(UndoKind::Terminal, [&](Undo& undo) {
    undo.fd = fd;
    undo.settings = settings;
  });
}

int HostUndoLinkAtSignal(const char* path) {
  if (std::strlen(path) >= PATH_MAX) return -1;
  return Record(UndoKind::Link, [&](Undo& undo) { std::strcpy(undo.path, path); });
}

void HostDropSignalUndo(int slot) {
  if (slot >= 0 && slot < kUndoSlots) undos[slot].used = 0;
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

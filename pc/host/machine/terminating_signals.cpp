// One handler for the signals that end a run from outside.
#include "pc/host/machine/terminating_signals.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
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

volatile HostFarewell farewell = nullptr;
bool installed = false;

void OnTerminatingSignal(int signalNumber) {
  for (Undo& undo : undos) {
    if (!undo.used) continue;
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
  const HostFarewell last = farewell;
  if (last != nullptr) last();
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
    if (sigaction(signalNumber, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
      continue;
    struct sigaction action = {};
    action.sa_handler = OnTerminatingSignal;
    sigemptyset(&action.sa_mask);
    // Each of them waits while the handler runs: what it puts back is put back once.
    for (int other : kTerminatingSignals) sigaddset(&action.sa_mask, other);
    sigaction(signalNumber, &action, nullptr);
  }
}

void HostSetSignalFarewell(HostFarewell last) {
  HostCatchTerminatingSignals();
  farewell = last;
}

HostFarewell HostSignalFarewell() {
  return farewell;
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

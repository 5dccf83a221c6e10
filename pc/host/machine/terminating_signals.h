// The signals that end a run from outside (Ctrl-C, a hang-up, kill): SIGINT, SIGTERM,
// SIGHUP and SIGQUIT. One handler first puts back what the run changed outside itself (a
// line's file flags, a terminal's settings, a link it made), as the normal end does, then
// runs the last step of each part that holds output for the outside world (the console's
// screen, the event files), in the order added, and then lets the signal end the run as it
// would have. A signal that the run was started ignoring (nohup, a background job) stays
// ignored.
//
// A signal handler may only read memory and make async-signal-safe calls, so what is to be
// put back is recorded as plain data when it is changed, in a fixed table of slots.
#pragma once

#include <signal.h>
#include <termios.h>

// Installs the handler, once; the first undo or step installs it too.
void HostCatchTerminatingSignals();

// A step may only read memory and call write(2): it runs in a signal handler.
using HostLastStep = void (*)();

// A step is added once however often it is asked for.
void HostAddLastStep(HostLastStep step);
void HostRemoveLastStep(HostLastStep step);

// What a signal puts back, each in a slot of its own (-1 when none is free; the signal then
// leaves that change). The normal end, once it has put the change back itself, drops the
// slot.
int HostUndoFileFlagsAtSignal(int fd, int flags);
int HostUndoTerminalAtSignal(int fd, const termios& settings);
int HostUndoLinkAtSignal(const char* path);
void HostDropSignalUndo(int slot);

// Holds the terminating signals off while output and the state a last step reads change
// together; one that comes meanwhile is taken when they are let through again.
void HostHoldTerminatingSignals(sigset_t* previous);
void HostLetTerminatingSignalsThrough(const sigset_t& previous);

class HostTerminatingSignalsHeld {
 public:
  HostTerminatingSignalsHeld() { HostHoldTerminatingSignals(&previous_); }
  ~HostTerminatingSignalsHeld() { HostLetTerminatingSignalsThrough(previous_); }
  HostTerminatingSignalsHeld(const HostTerminatingSignalsHeld&) = delete;
  HostTerminatingSignalsHeld& operator=(const HostTerminatingSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

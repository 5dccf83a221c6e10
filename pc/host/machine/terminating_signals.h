// The signals that end a run from outside (Ctrl-C, a hang-up, kill): SIGINT, SIGTERM,
// SIGHUP and SIGQUIT. One handler puts back what the run changed outside itself (a line's
// file flags, a terminal's settings, a link it made), as the normal end does, then lets the
// console write its last output, then lets the signal end the run as it would have.
//
// A signal handler may only read memory and make async-signal-safe calls, so what is to be
// put back is recorded as plain data when it is changed, in a fixed table of slots.
#pragma once

#include <termios.h>

// Installs the handler, once; a signal the run was started ignoring stays ignored.
void HostCatchTerminatingSignals();

// The console's last output at such a signal (null: none): write(2) and memory reads only.
using HostFarewell = void (*)();
void HostSetSignalFarewell(HostFarewell farewell);
HostFarewell HostSignalFarewell();

// What a signal puts back, each in a slot of its own (-1 when none is free; the signal then
// leaves that change). The handler is installed by the first. The normal end, once it has
// put the change back itself, drops the slot.
int HostUndoFileFlagsAtSignal(int fd, int flags);
int HostUndoTerminalAtSignal(int fd, const termios& settings);
int HostUndoLinkAtSignal(const char* path);
void HostDropSignalUndo(int slot);

// The signals from outside that end a run: SIGINT, SIGTERM, SIGHUP and SIGQUIT. Each part
// that holds output for the outside world adds a last step; on such a signal every step
// runs, in the order added, and then the signal ends the run as it would have. A signal
// that the run was started ignoring (nohup, a background job) stays ignored.
#pragma once

#include <signal.h>

// A step may only read memory and call write(2): it runs in a signal handler.
using HostLastStep = void (*)();

// A step is added once however often it is asked for. The first step takes the signals;
// the last one removed gives them back to their default.
void HostAddLastStep(HostLastStep step);
void HostRemoveLastStep(HostLastStep step);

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

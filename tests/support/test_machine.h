// A simulated PC of a test's own: a machine built as a value from a configuration (the test
// defaults unless given), bound for the primitives that the system code calls while the
// fixture lives.
#pragma once

#include <memory>

#include "pc/host/program_machine.h"

// A machine clock in real time that reads the wall clock, as at the end of a real-time run.
inline HostClock WallFollowingClock() {
  HostMachineConfig realTime = HostTestMachineConfig();
  realTime.virtualTime = false;
  HostClock clock(realTime);
  clock.FollowWall();
  return clock;
}

class TestMachine {
 public:
  explicit TestMachine(const HostMachineConfig& config = HostTestMachineConfig()) {
    Rebuild(config);
  }

  // A fresh machine of `config` in place of this one (the old one goes first).
  void Rebuild(const HostMachineConfig& config) {
    binding_.reset();
    machine_.reset();
    machine_ = std::make_unique<HostMachine>(config);
    binding_ = std::make_unique<HostProgramMachine>(*machine_);
  }

  HostMachine& operator*() { return *machine_; }
  HostMachine* operator->() { return machine_.get(); }

 private:
  std::unique_ptr<HostMachine> machine_;
  std::unique_ptr<HostProgramMachine> binding_;
};

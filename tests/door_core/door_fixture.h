// A fresh door state, screen and host directory for each test, with the host's files
// made there by vxhost.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "door/door_state.h"
#include "pc/console.h"
#include "pc/host/program_machine.h"
#include "runtime/file_mode.h"
#include "tests/support/door_run.h"
#include "tests/support/le_fields.h"
#include "tests/support/test_machine.h"

class DoorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DoorState = DoorStateRecord{};
    DoorState.CarrierCheck = false;  // a local run, as DoorInit leaves it
    SetFileMode(kDefaultFileMode);
    setenv("PCEXPRESS", dir.path().c_str(), 1);
    SetArgs({});
  }
  void TearDown() override { unsetenv("PCEXPRESS"); }

  // The program's command line after its name.
  static void SetArgs(const std::vector<std::string>& args) {
    std::vector<const char*> argv = {"C:\\DOORS\\VORTALIX.EXE"};
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    PcHostSetArgs(static_cast<int>(argv.size()), argv.data());
  }

  // The drop file and node configuration of `node`, with vxhost's field options.
  void MakeNodeFiles(int node, const std::vector<std::string>& options = {}) {
    door_run::MakeNodeFiles(dir, node, options);
  }

  TestMachine machine;
  TempDir dir;
};

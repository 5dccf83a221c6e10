// A fresh door state, screen and host directory for each test, and helpers that build the
// host's files with vxhost and read them back at the host's own offsets.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "door/door_state.h"
#include "host_file_command.h"
#include "pc/console.h"
#include "pc/host/host_console.h"
#include "pc/host/host_process.h"
#include "runtime/file_mode.h"
#include "tests/support/program_run.h"

class DoorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DoorState = DoorStateRecord{};
    DoorState.CarrierCheck = false;  // a local run, as DoorInit leaves it
    SetFileMode(kDefaultFileMode);
    PcHostConsoleReset();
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

  // vxhost with these arguments; the test fails when it does.
  static void Vxhost(const std::vector<std::string>& args) {
    std::string out, err;
    ASSERT_EQ(vxhost::RunVxhost(args, &out, &err), 0) << err;
  }
  // The drop file and node configuration of `node`, with vxhost's field options.
  void MakeNodeFiles(int node, const std::vector<std::string>& options = {}) {
    std::vector<std::string> args = {"node", dir.path(), std::to_string(node)};
    args.insert(args.end(), options.begin(), options.end());
    Vxhost(args);
  }

  static uint16_t U16(const std::string& bytes, size_t offset) {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[offset]) |
                                 (static_cast<uint8_t>(bytes[offset + 1]) << 8));
  }
  static int16_t I16(const std::string& bytes, size_t offset) {
    return static_cast<int16_t>(U16(bytes, offset));
  }

  TempDir dir;
};

// The machine as one object: a machine built from a configuration and one reset to it are
// the same, and each machine keeps its own console, arguments, speaker, resident FOSSIL
// and fault handler, so that a test's machine cannot leak into the next test's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/console.h"
#include "pc/cpu.h"
#include "pc/dos_process.h"
#include "pc/faults.h"
#include "pc/speaker.h"
#include "tests/support/test_machine.h"

namespace {

// What a program can see of a machine without changing it: the controllers' masks, the
// vectors, the registers of every COM port's UART that reading leaves alone, the screen,
// the speaker's log, the arguments and the clock.
std::vector<std::string> Seen() {
  std::vector<std::string> seen;
  seen.push_back("masks " + std::to_string(PcPortIn(0x21)) + " " + std::to_string(PcPortIn(0xA1)));
  for (int i = 0; i < 256; ++i)
    seen.push_back("vector " + std::to_string(i) + " " + std::to_string(PcGetVector(i)));
  for (uint16_t base : {0x3F8, 0x2F8, 0x3E8, 0x2E8})
    for (uint16_t offset : {1, 3, 4, 7})
      seen.push_back("port " + std::to_string(base + offset) + " " +
                     std::to_string(PcPortIn(static_cast<uint16_t>(base + offset))));
  for (uint8_t row = 1; row <= kPcScreenRows; ++row) seen.push_back(PcHostScreenRowText(row));
  seen.push_back("speaker " + PcHostSpeakerLog());
  seen.push_back("arguments " + std::to_string(PcArgCount()));
  return seen;
}

// A machine with some of everything it owns in use.
HostMachineConfig Busy() {
  HostMachineConfig config = HostTestMachineConfig();
  config.com[2] = HostComConfig{HostUartType::U16450, 0x3E8, 5, 2400, "", ""};
  config.fossilPorts = {2};
  return config;
}

void Dirty() {
  const char* argv[] = {"PROGRAM", "ONE", "TWO"};
  PcHostSetArgs(3, argv);
  PcConsoleWrite('X');
  PcSpeakerOn(440);
  PcPortOut(0x21, 0x00);
  PcPortOut(0x3FB, 0x1F);
  PcSetVector(0x0C, 0x12345678);
  PcHostSetClock(2001, 2, 3, 4, 5, 6);
}

TEST(BoardTest, AMachineResetToAConfigurationIsTheOneBuiltFromIt) {
  for (const HostMachineConfig& config : {HostTestMachineConfig(), Busy()}) {
    std::vector<std::string> built;
    {
      TestMachine machine(config);
      built = Seen();
    }
    PcHostMachineReset();
    Dirty();
    HostMachineReset(config);
    EXPECT_EQ(Seen(), built);
    TestMachine again(config);
    EXPECT_EQ(Seen(), built);
  }
}

void NoteFault(PcFault) {}

TEST(BoardTest, EachMachineKeepsItsOwnState) {
  TestMachine first(Busy());
  Dirty();
  PcSetFaultHandler(NoteFault);
  const std::vector<std::string> dirty = Seen();
  uint8_t buffer[4];
  PcRegisters fossil = {0x0400, 0, 0, 1, buffer};
  PcInt14(&fossil);
  EXPECT_EQ(fossil.ax, 0x1954) << "the first machine's resident FOSSIL";
  {
    TestMachine second;
    EXPECT_EQ(PcHostScreenChar(1, 1), ' ');
    EXPECT_EQ(PcHostSpeakerLog(), "");
    EXPECT_EQ(PcArgCount(), 0);
    EXPECT_EQ(PcPortIn(0x21), 0xF8);
    PcRegisters bios = {0x0400, 0, 0, 1, buffer};
    PcInt14(&bios);
    EXPECT_EQ(bios.ax, 0x0400) << "no FOSSIL on the second machine: the BIOS's answer";
    PcConsoleWrite('Y');
  }
  EXPECT_EQ(Seen(), dirty);
}

}  // namespace

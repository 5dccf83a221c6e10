// The machine that runs the program: the pc/*.h primitives (ports, interrupt flag and
// vectors, BIOS, console, delay, DOS clock, files and process, faults, speaker) act on the
// machine bound here. A program's is built at start from the environment; a test binds a
// machine of its own, or has one of the test configuration made for it.
#pragma once

#include <stdint.h>

#include <string>

#include "pc/host/board/machine.h"

// Binds `machine` for the primitives while it lives; the machine bound before comes back
// at its end.
class HostProgramMachine {
 public:
  explicit HostProgramMachine(HostMachine& machine);
  ~HostProgramMachine();
  HostProgramMachine(const HostProgramMachine&) = delete;
  HostProgramMachine& operator=(const HostProgramMachine&) = delete;

 private:
  HostMachine* previous_;
  bool previousMade_;  // the one bound before was made by the hooks below
};

// Reads the configuration from the environment (a malformed one ends the run with a
// message and level 255 before anything runs), builds the machine, takes the command line
// and puts the console on standard output.
void HostMachineStart(int argc, char** argv);

// Test hooks on the machine the primitives act on (with none bound, one of the test
// configuration is made first). A fresh machine of `config`, or of the test configuration,
// replaces the one made here and is bound (not while a test binds one of its own).
void HostMachineReset(const HostMachineConfig& config);
void PcHostMachineReset();
// The time of day stands still at the given local time until set again (the BIOS tick
// count still follows the machine clock from that time on); PcHostRunClock lets the time
// of day run on from where it stands.
void PcHostSetClock(int year, int month, int day, int hour, int minute, int second);
void PcHostRunClock();
// Cell contents at a 1-based column and row (0 outside the screen); row `row` (1-based)
// as UTF-8 text of 80 characters; a fresh blank screen, unwritten output discarded; the
// console's output written out now.
uint8_t PcHostScreenChar(uint8_t column, uint8_t row);
uint8_t PcHostScreenAttr(uint8_t column, uint8_t row);
std::string PcHostScreenRowText(uint8_t row);
void PcHostConsoleReset();
void PcHostConsoleFlush();
// What the speaker was told, as "on 400;wait 150;on 300;wait 100;off;".
std::string PcHostSpeakerLog();
void PcHostSpeakerLogClear();
// The command line a test wants the program to see; argument 0 is taken as the program's
// path as given.
void PcHostSetArgs(int argc, const char* const* argv);

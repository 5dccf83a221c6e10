// Set-up and shutdown of the simulated PC as a whole: what the process entry calls before
// the program runs, and what PcExit calls after it.
#pragma once

// Takes the command line and configures every part from the environment (PCSIM_...): the
// clock in real time unless PCSIM_TIME says virtual, the console on standard output.
void HostMachineStart(int argc, char** argv);

// Writes out everything the machine still holds for the outside world: the console's
// buffered output and remaining screen lines, and the screen dump file.
void HostMachineShutdown();

// The command line as the process services give it (argument 0 the program's full path).
void HostProcessStart(int argc, char** argv);

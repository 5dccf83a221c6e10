// Start-up of the door layer: its modules, the door's own start and the opening of the
// caller's port.
#pragma once

#include <stdint.h>

// The start-up of the door layer's modules, before the program's own start: the serial
// layer fills its operation table and the local ANSI interpreter starts from its reset state.
void StartDoorModules();

// Installs the exit handler, saves the screen state, reads the switches and the host's
// files, decides local or remote and opens the caller's port. May end the program.
void DoorInit();

// Opening the caller's port in a remote run; ends the program when it cannot be opened
// or no carrier is present.
void OpenPortForCaller();

// Prints a port failure on the local console and ends the program with level `code`.
[[noreturn]] void FatalPortError(const char* message, uint8_t code);

// Start-up and exit of the door layer.
#pragma once

#include <stdint.h>

#include "runtime/short_string.h"

// Installs the exit handler, saves the screen state, reads the switches and the host's
// files, decides local or remote and opens the caller's port. May end the program.
void DoorInit();

// The door's exit procedure: writes the host files back, reports a pending run-time
// error, shuts the port down and restores the screen.
void ExitHandler();

// Prints a port failure on the local console and ends the program with level `code`.
[[noreturn]] void FatalPortError(const char* message, uint8_t code);

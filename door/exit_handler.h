// The end of a door run: the exit procedure that puts the host's files, the port and the
// screen back, and the report of a port that failed.
#pragma once

#include <stdint.h>

// The door's exit procedure: writes the host files back, reports a pending run-time
// error, shuts the port down and restores the screen.
void ExitHandler();

// Prints a port failure on the local console and ends the program with level `code`.
[[noreturn]] void FatalPortError(const char* message, uint8_t code);

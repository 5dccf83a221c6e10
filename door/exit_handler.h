// The end of a door run: the exit procedure that puts the host's files, the port and the
// screen back.
#pragma once

// The door's exit procedure: writes the host files back, reports a pending run-time
// error, shuts the port down and restores the screen.
void ExitHandler();

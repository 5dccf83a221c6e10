// Start-up of the door layer.
#pragma once

// The start-up of the door layer's modules, before the program's own start: the serial
// layer fills its operation table and the local ANSI interpreter starts from its reset state.
void StartDoorModules();

// Installs the exit handler, saves the screen state, reads the switches and the host's
// files, decides local or remote and opens the caller's port. May end the program.
void DoorInit();

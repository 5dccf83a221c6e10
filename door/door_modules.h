// The start-up of the door layer's modules, before the program's own start: the serial
// layer fills its operation table and the local ANSI interpreter starts from its reset state.
#pragma once

void StartDoorModules();

// Opening the caller's port in a remote run; ends the program when it cannot be opened
// or no carrier is present.
#pragma once

void OpenPortForCaller();

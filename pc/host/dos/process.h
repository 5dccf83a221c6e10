// Test hook for the process services: the command line a test wants the program to see.
#pragma once

// Argument 0 is taken as the program's path as given.
void PcHostSetArgs(int argc, const char* const* argv);

// The screen dump file that PCSIM_SCREEN names, written at exit.
#pragma once

#include "pc/host/console/console_screen.h"

// 25 lines of the rows as UTF-8 text of 80 characters, 25 lines of their attributes as two
// upper-case hexadecimal digits per cell, then "<column> <row>" of the cursor (1-based).
// False when the file cannot be written.
bool ConsoleWriteDump(const ConsoleScreen& screen, const char* path);

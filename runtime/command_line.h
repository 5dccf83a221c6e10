// The program's command line as the run time gives it.
#pragma once

#include <stdint.h>

#include "runtime/short_string.h"

// Number of arguments after the program's name.
uint16_t ParamCount();

// Argument `index` (0 is the program's full path); "" beyond the last.
String255 ParamStr(uint16_t index);

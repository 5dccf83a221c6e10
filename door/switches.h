// The door's command-line switches, from argument FirstSwitchArg on, and the console
// reports for them: the list of switches and the report of a bad argument.
#pragma once

#include <stdint.h>

#include "runtime/short_string.h"

// Reads the switches in two passes; between them it sets BbsDir and reads the host's
// per-node files.
void ParseSwitches();

// Lists the switches and ends the program with error level 0.
[[noreturn]] void SwitchHelp();

// Reports an argument error and ends the program with error level `code`.
[[noreturn]] void AbortOnArgument(uint8_t code, const ShortStringBase& message);

constexpr uint8_t kArgumentErrorLevel = 2;

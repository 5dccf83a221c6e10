// The door's console reports for the command line: the list of switches and the report of
// a bad argument. Both end the program.
#pragma once

#include <stdint.h>

#include "runtime/short_string.h"

// Lists the switches and ends the program with error level 0.
[[noreturn]] void SwitchHelp();

// Reports an argument error and ends the program with error level `code`.
[[noreturn]] void AbortOnArgument(uint8_t code, const ShortStringBase& message);

constexpr uint8_t kArgumentErrorLevel = 2;

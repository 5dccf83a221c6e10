// Process services of the platform: command line, environment, program path, exit.
#pragma once

#include <stdint.h>

// Number of command-line arguments after the program's name.
uint16_t PcArgCount();

// Copies argument `index` (0 is the program's full path) into `out`, cut to `capacity`
// characters; returns the length copied. An index beyond the last argument gives 0.
uint8_t PcArgText(uint16_t index, char* out, uint8_t capacity);

// Copies the value of environment variable `name` (NUL-terminated) into `out`, cut to
// `capacity` characters; returns the length copied, 0 when unset or empty.
uint8_t PcEnvText(const char* name, char* out, uint8_t capacity);

// Ends the process with a DOS exit level. Nothing runs after it.
[[noreturn]] void PcExit(uint8_t level);

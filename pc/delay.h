// A plain wait of the program, in milliseconds.
#pragma once

#include <stdint.h>

void PcDelay(uint16_t milliseconds);

// The PC's programmable interval timer clock: the 14.31818 MHz crystal divided by 12.
#pragma once

#include <stdint.h>

constexpr uint32_t kPcTimerHertz = 1193182;
// Counter 0 runs through 65536 counts for each BIOS tick (about 18.2065 a second).
constexpr uint32_t kPcTimerCountsPerTick = 65536;

// The BIOS timer tick as an event of the machine clock.
#pragma once

#include <stdint.h>

// Machine time (HostClockNanos) at which the tick count next goes up.
uint64_t HostBiosNextTickNanos();

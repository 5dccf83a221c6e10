// Directory search for a normal (regular) file, with the DOS wildcards "?" and "*".
#pragma once

#include <stdint.h>

#include "pc/host/machine/machine_config.h"

// 0 when a normal file matches the DOS path (on the drives of `config`), otherwise 2, 3
// or 18.
uint16_t DosFind(const HostMachineConfig& config, const char* path);

// Host errors (errno) as DOS error numbers.
#pragma once

#include <stdint.h>

// For a call whose path has already been resolved: ENOENT is then a missing file (2).
uint16_t DosErrorFromErrno(int error);

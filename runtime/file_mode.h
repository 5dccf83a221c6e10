// The DOS open mode used by every later open of a record file (text files are not
// affected). The default is 02h: read/write, compatibility sharing.
#pragma once

#include <stdint.h>

constexpr uint8_t kDefaultFileMode = 0x02;

void SetFileMode(uint8_t mode);
uint8_t FileMode();

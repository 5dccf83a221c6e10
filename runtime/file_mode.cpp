#include "runtime/file_mode.h"

namespace {
uint8_t currentMode = kDefaultFileMode;
}  // namespace

void SetFileMode(uint8_t mode) {
  currentMode = mode;
}

uint8_t FileMode() {
  return currentMode;
}

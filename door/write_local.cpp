#include "door/write_local.h"

#include "pc/console.h"

void WriteLocal(const ShortStringBase& text) {
  for (uint8_t i = 0; i < text.Length(); ++i) PcConsoleWrite(static_cast<uint8_t>(text.At(i)));
}

#include "door/write_local.h"

#include "door/local_ansi.h"

void WriteLocal(const ShortStringBase& text) {
  for (uint8_t i = 0; i < text.Length(); ++i) LocalAnsi(static_cast<uint8_t>(text.At(i)));
}

#include "door/door_state.h"
#include "door/print.h"
#include "door/sgr.h"

void SetColour(uint8_t foreground, uint8_t background) {
  if (!DoorState.AnsiEnabled) return;
  ShortString<16> text = ForegroundSgr(foreground);
  text.Append(BackgroundSgr(background, true));
  text.Append('m');
  Print(text);
}

#include "door/door_state.h"
#include "door/print.h"

void SetColour(uint8_t, uint8_t) {
  if (!DoorState.AnsiEnabled) return;
}

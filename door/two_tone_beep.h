// The door's own beep on the PC speaker: a high tone, then a lower one.
#pragma once

void TwoToneBeep();

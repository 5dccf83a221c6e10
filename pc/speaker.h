// The PC speaker.
#pragma once

#include <stdint.h>

void PcSpeakerOn(uint16_t hertz);
void PcSpeakerOff();

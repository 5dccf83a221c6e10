// The PC speaker and a plain wait.
#pragma once

#include <stdint.h>

void PcSpeakerOn(uint16_t hertz);
void PcSpeakerOff();
void PcDelay(uint16_t milliseconds);

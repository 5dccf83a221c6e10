// Test hooks of the speaker: what it was told, as "on 400;wait 150;on 300;wait 100;off;".
#pragma once

#include <stdint.h>

#include <string>

std::string PcHostSpeakerLog();
void PcHostSpeakerLogClear();

// A wait of the program goes into the log between the tones it separates.
void HostSpeakerNoteWait(uint16_t milliseconds);

// Test hooks of the speaker: what it was told, as "on 400;wait 150;on 300;wait 100;off;".
#pragma once

#include <string>

std::string PcHostSpeakerLog();
void PcHostSpeakerLogClear();

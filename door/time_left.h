// The caller's time left, counted down from the drop file's value by the minutes the door
// has run.
#pragma once

#include <stdint.h>

// Minutes left now: TimeLeftAtStart less the minutes since StartHour:StartMinute.
int16_t TimeLeftNow();

// The same for given clock times. A time of day before the start means the run has crossed
// midnight, so a day is added to it; seconds play no part. The result wraps as a signed
// 16-bit number.
int16_t TimeLeftAt(int16_t timeLeftAtStart, uint16_t startHour, uint16_t startMinute, uint16_t hour,
                   uint16_t minute);

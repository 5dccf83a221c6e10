#include "door/time_left.h"

#include "door/door_state.h"
#include "runtime/clock.h"

namespace {
constexpr int32_t kMinutesPerDay = 24 * 60;
}  // namespace

int16_t TimeLeftAt(int16_t timeLeftAtStart, uint16_t startHour, uint16_t startMinute, uint16_t hour,
                   uint16_t minute) {
  int32_t start = static_cast<int32_t>(startHour) * 60 + startMinute;
  int32_t now = static_cast<int32_t>(hour) * 60 + minute;
  if (now < start) now += kMinutesPerDay;
  int32_t left = static_cast<int32_t>(timeLeftAtStart) - (now - start);
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(left)));
}

int16_t TimeLeftNow() {
  const RunTime now = GetTime();
  return TimeLeftAt(DoorState.TimeLeftAtStart, DoorState.StartHour, DoorState.StartMinute, now.Hour,
                    now.Minute);
}

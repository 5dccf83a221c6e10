#include "converter/speed_replacement.h"

#include "runtime/number_reading.h"

namespace {

int16_t LowWord(int32_t value) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value)));
}

}  // namespace

SpeedSettings ReadSpeedSettings(const ShortStringBase& maxCps,
                                const ShortStringBase& replacementCps) {
  SpeedSettings settings;
  if (maxCps.Empty() || replacementCps.Empty()) return settings;
  settings.Active = true;
  settings.MaxCps = LowWord(ReadNumber(maxCps));
  settings.ReplacementCps = LowWord(ReadNumber(replacementCps));
  return settings;
}

void ReplaceSpeed(LogEntry& entry, const SpeedSettings& settings) {
  if (!settings.Active) return;
  // Compared as 32-bit values: the unsigned speed against the signed settings.
  int32_t cps = entry.Cps;
  if (cps > settings.MaxCps && settings.ReplacementCps <= settings.MaxCps) {
    entry.Cps = static_cast<uint16_t>(settings.ReplacementCps);
  }
}

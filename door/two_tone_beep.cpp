#include "door/two_tone_beep.h"

#include "pc/delay.h"
#include "pc/speaker.h"

namespace {

constexpr uint16_t kHighHertz = 400;
constexpr uint16_t kHighMilliseconds = 150;
constexpr uint16_t kLowHertz = 300;
constexpr uint16_t kLowMilliseconds = 100;

}  // namespace

void TwoToneBeep() {
  PcSpeakerOn(kHighHertz);
  PcDelay(kHighMilliseconds);
  PcSpeakerOn(kLowHertz);
  PcDelay(kLowMilliseconds);
  PcSpeakerOff();
}

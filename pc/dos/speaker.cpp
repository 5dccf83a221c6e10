// The PC speaker: timer channel 2 in square-wave mode, gated by port 61h.
#include "pc/speaker.h"

#include "pc/dos/port_io.h"
#include "pc/timer_clock.h"

namespace {

namespace TimerPort {
constexpr uint16_t Channel2 = 0x42;
constexpr uint16_t Control = 0x43;
}  // namespace TimerPort
constexpr uint8_t kChannel2SquareWave = 0xB6;  // channel 2, low then high byte, mode 3

constexpr uint16_t kSystemControlPort = 0x61;
constexpr uint8_t kSpeakerBits = 0x03;  // timer 2 gate and speaker data

}  // namespace

void PcSpeakerOn(uint16_t hertz) {
  if (hertz == 0) {
    PcSpeakerOff();
    return;
  }
  uint32_t divisor = kPcTimerHertz / hertz;
  if (divisor > 0xFFFF) divisor = 0xFFFF;
  DosOutByte(TimerPort::Control, kChannel2SquareWave);
  DosOutByte(TimerPort::Channel2, static_cast<uint8_t>(divisor));
  DosOutByte(TimerPort::Channel2, static_cast<uint8_t>(divisor >> 8));
  DosOutByte(kSystemControlPort, DosInByte(kSystemControlPort) | kSpeakerBits);
}

void PcSpeakerOff() {
  DosOutByte(kSystemControlPort, DosInByte(kSystemControlPort) & ~kSpeakerBits);
}

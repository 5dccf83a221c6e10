// The PC speaker: timer channel 2 in square-wave mode, gated by port 61h; waits through
// int 15h function 86h, or on the BIOS tick count where the BIOS lacks it.
#include "pc/speaker.h"

#include "pc/cpu.h"
#include "pc/dos/bios_call.h"
#include "pc/dos/dos_platform.h"
#include "pc/dos/port_io.h"

namespace {

namespace TimerPort {
constexpr uint16_t Channel2 = 0x42;
constexpr uint16_t Control = 0x43;
}  // namespace TimerPort
constexpr uint8_t kChannel2SquareWave = 0xB6;  // channel 2, low then high byte, mode 3
constexpr uint32_t kTimerHertz = 1193182;

constexpr uint16_t kSystemControlPort = 0x61;
constexpr uint8_t kSpeakerBits = 0x03;  // timer 2 gate and speaker data

constexpr uint8_t kBiosWait = 0x86;
constexpr uint32_t kTicksPerTenSeconds = 182;

}  // namespace

void PcSpeakerOn(uint16_t hertz) {
  if (hertz == 0) {
    PcSpeakerOff();
    return;
  }
  uint32_t divisor = kTimerHertz / hertz;
  if (divisor > 0xFFFF) divisor = 0xFFFF;
  DosOutByte(TimerPort::Control, kChannel2SquareWave);
  DosOutByte(TimerPort::Channel2, static_cast<uint8_t>(divisor));
  DosOutByte(TimerPort::Channel2, static_cast<uint8_t>(divisor >> 8));
  DosOutByte(kSystemControlPort, DosInByte(kSystemControlPort) | kSpeakerBits);
}

void PcSpeakerOff() {
  DosOutByte(kSystemControlPort, DosInByte(kSystemControlPort) & ~kSpeakerBits);
}

void PcDelay(uint16_t milliseconds) {
  if (milliseconds == 0) return;
  DosConsoleShowCursor();  // a pause shows the cursor where the output stands
  uint32_t micro = static_cast<uint32_t>(milliseconds) * 1000;
  DosRegisters r;
  r.ax = DosFunction(kBiosWait);
  r.cx = static_cast<uint16_t>(micro >> 16);
  r.dx = static_cast<uint16_t>(micro);
  if (!DosInterrupt<BiosVector::System>(r)) return;
  // No BIOS wait: count timer ticks (18.2 a second), rounding up.
  uint32_t ticks = (static_cast<uint32_t>(milliseconds) * kTicksPerTenSeconds + 9999) / 10000;
  uint32_t start = PcBiosTicks();
  while (PcBiosTicks() - start < ticks) {
  }
}

// The plain wait: the output so far shows, then the machine waits (in virtual time the
// clock moves at once), with devices and interrupts kept up on the way.
#include "pc/delay.h"
#include "pc/host/console/console_output.h"
#include "pc/host/devices/speaker.h"
#include "pc/host/machine/clock.h"
#include "pc/host/machine/scheduler.h"

namespace {}

void PcDelay(uint16_t milliseconds) {
  HostSpeakerNoteWait(milliseconds);
  ConsoleOutputFlush();
  HostWait(static_cast<uint64_t>(milliseconds) * kNanosPerMillisecond);
}

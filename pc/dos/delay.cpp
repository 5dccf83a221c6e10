// The plain wait: int 15h function 86h, or the BIOS tick count where the BIOS lacks it.
#include "pc/delay.h"

#include "pc/cpu.h"
#include "pc/dos/bios_call.h"
#include "pc/dos/dos_platform.h"

namespace {
constexpr uint8_t kBiosWait = 0x86;
constexpr uint32_t kTicksPerTenSeconds = 182;
}  // namespace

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

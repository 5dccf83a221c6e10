// SCRDUMP <file>: saves the text screen as the program before it left it: the 4000 bytes of
// characters and attributes at B800:0000, then the cursor's column and row (from 0) from
// the BIOS data area. Exit level 0, or 1 when the file cannot be written.
#include "pc/dos/far_memory.h"
#include "pc/dos_files.h"
#include "pc/dos_process.h"
#include "pc/program.h"

namespace {
constexpr uint16_t kVideoSegment = 0xB800;
constexpr uint16_t kScreenBytes = 4000;
constexpr uint16_t kBiosDataSegment = 0x0040;
constexpr uint16_t kCursorOffset = 0x0050;  // page 0: column, then row
constexpr uint16_t kChunk = 500;
}  // namespace

void ProgramMain() {
  char path[80];
  uint8_t length = PcArgText(1, path, sizeof(path) - 1);
  path[length] = 0;
  PcHandle handle;
  if (length == 0 || PcFileCreate(path, &handle) != 0) PcExit(1);
  uint8_t chunk[kChunk];
  for (uint16_t at = 0; at < kScreenBytes; at = static_cast<uint16_t>(at + kChunk)) {
    for (uint16_t i = 0; i < kChunk; ++i) chunk[i] = FarPeek8(kVideoSegment, at + i);
    uint16_t done;
    if (PcFileWrite(handle, chunk, kChunk, &done) != 0 || done != kChunk) PcExit(1);
  }
  chunk[0] = FarPeek8(kBiosDataSegment, kCursorOffset);
  chunk[1] = FarPeek8(kBiosDataSegment, kCursorOffset + 1);
  uint16_t done;
  if (PcFileWrite(handle, chunk, 2, &done) != 0 || done != 2) PcExit(1);
  PcExit(PcFileClose(handle) == 0 ? 0 : 1);
}

#include "door/share_mode.h"

#include "pc/dos_files.h"
#include "runtime/file_mode.h"

void SetShareMode(bool othersMayRead, bool othersMayWrite) {
  uint8_t sharing;
  if (othersMayRead) {
    sharing = othersMayWrite ? PcOpenMode::DenyNone : PcOpenMode::DenyWrite;
  } else {
    sharing = othersMayWrite ? PcOpenMode::DenyRead : PcOpenMode::DenyReadWrite;
  }
  SetFileMode(static_cast<uint8_t>(PcOpenMode::ReadWrite | sharing));
}

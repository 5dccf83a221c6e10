#include "door/door_state.h"
#include "door/host_files.h"
#include "door/share_mode.h"
#include "pc/dos_clock.h"
#include "runtime/bytes.h"

namespace {

// Reads the first record of an existing host file into `record`. A file shorter than a
// record leaves the bytes past its end as they were.
bool ReadFirstRecord(RecordFile& file, const ShortStringBase& path, uint16_t size,
                     uint8_t* record) {
  if (!FileExists(path)) return false;
  SetShareMode(true, false);
  if (!OpenRecordFile(file, path, size)) return false;
  file.TryRead(record);
  file.TryClose();
  return true;
}

}  // namespace

void ReadDropFile() {
  DoorStateRecord& s = DoorState;
  if (!ReadFirstRecord(s.DropFile, NodeFilePath(kDropFileStem), kDropFileRecordSize,
                       s.Drop.bytes)) {
    return;
  }
  s.AnsiEnabled = GetU8(s.Drop.bytes, Drop::AnsiCaller) != 0;
  s.LocalMode = GetU8(s.Drop.bytes, Drop::LocalLogon) != 0;
  s.TimeLeftAtStart = GetI16(s.Drop.bytes, Drop::TimeLeft);
  s.TrackTime = true;
  PcTime now;
  PcGetTime(&now);
  s.StartHour = now.hour;
  s.StartMinute = now.minute;
  s.DropFileRead = true;
}

void ReadNodeConfig() {
  DoorStateRecord& s = DoorState;
  if (!ReadFirstRecord(s.ConfigFile, NodeFilePath(kNodeConfigStem), kNodeConfigRecordSize,
                       s.Config.bytes)) {
    return;
  }
  s.ConfigRead = true;
}

#include "door/host_files.h"

#include "door/door_state.h"
#include "pc/dos_files.h"
#include "runtime/bytes.h"
#include "runtime/clock.h"
#include "runtime/environment.h"
#include "runtime/file_mode.h"

namespace {

constexpr uint8_t kHighestConference = 200;
constexpr int32_t kMinutesPerDay = 24 * 60;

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

// Writes `record` over the first record of the file just opened exclusively, unless it
// stayed locked.
void WriteBack(RecordFile& file, const uint8_t* record, bool opened) {
  if (!opened) return;
  file.Write(record);
  file.Close();
}

}  // namespace

void SetShareMode(bool othersMayRead, bool othersMayWrite) {
  uint8_t sharing;
  if (othersMayRead) {
    sharing = othersMayWrite ? PcOpenMode::DenyNone : PcOpenMode::DenyWrite;
  } else {
    sharing = othersMayWrite ? PcOpenMode::DenyRead : PcOpenMode::DenyReadWrite;
  }
  SetFileMode(static_cast<uint8_t>(PcOpenMode::ReadWrite | sharing));
}

bool OpenRecordFileWithin(RecordFile& file, const ShortStringBase& path, uint16_t recordSize,
                          uint8_t attempts) {
  file.Assign(path);
  for (uint8_t attempt = 0; attempt < attempts; ++attempt) {
    if (file.TryOpen(recordSize) == 0) return true;
  }
  return false;
}

bool OpenRecordFile(RecordFile& file, const ShortStringBase& path, uint16_t recordSize) {
  return OpenRecordFileWithin(file, path, recordSize, kHostFileOpenAttempts);
}

String255 BbsDirFromEnvironment() {
  String255 directory = GetEnv("PCEXPRESS");
  if (!directory.Empty() && directory.At(static_cast<uint8_t>(directory.Length() - 1)) != '\\') {
    directory.Append('\\');
  }
  return directory;
}

void SetBbsDirFromEnvironment() {
  DoorState.BbsDir.Assign(BbsDirFromEnvironment());
}

String255 BbsFilePath(const char* name) {
  String255 path(DoorState.BbsDir);
  path.Append(name);
  return path;
}

String255 NodeFilePath(const char* stem) {
  String255 path = BbsFilePath(stem);
  path.Append(static_cast<char>('0' + DoorState.NodeNumber));
  return path;
}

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
  const RunTime now = GetTime();
  s.StartHour = now.Hour;
  s.StartMinute = now.Minute;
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

void WriteBackDropFile() {
  DoorStateRecord& s = DoorState;
  if (!s.DropFileRead) return;
  SetShareMode(false, false);
  bool opened = OpenRecordFile(s.DropFile, NodeFilePath(kDropFileStem), kDropFileRecordSize);
  if (s.TrackTime) SetI16(s.Drop.bytes, Drop::TimeLeft, TimeLeftNow());
  WriteBack(s.DropFile, s.Drop.bytes, opened);
}

void WriteBackNodeConfig() {
  DoorStateRecord& s = DoorState;
  if (!s.ConfigRead) return;
  SetShareMode(false, false);
  bool opened = OpenRecordFile(s.ConfigFile, NodeFilePath(kNodeConfigStem), kNodeConfigRecordSize);
  WriteBack(s.ConfigFile, s.Config.bytes, opened);
}

void LoadConference(uint8_t number) {
  if (number > kHighestConference) return;
  SetShareMode(true, false);
  RecordFile file;
  if (!OpenRecordFile(file, BbsFilePath(kConferenceFileName), kConferenceRecordSize)) return;
  // Conferences 0 and 1 share the first record.
  if (number >= 2) file.Seek(static_cast<uint32_t>(number - 1));
  file.Read(DoorState.Conference.bytes);
  file.Close();
}

bool ReadBbsStats(BbsStatsRecord& record) {
  RecordFile file;
  if (!OpenRecordFileWithin(file, BbsFilePath(kBbsStatsFileName), kBbsStatsRecordSize,
                            kBbsStatsOpenAttempts)) {
    return false;
  }
  file.Read(record.bytes);
  file.Close();
  return true;
}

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

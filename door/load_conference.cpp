#include "door/door_state.h"
#include "door/host_files.h"
#include "door/share_mode.h"

namespace {
constexpr uint8_t kHighestConference = 200;
}  // namespace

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

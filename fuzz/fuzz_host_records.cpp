// Reading the host's files: whatever bytes the drop file, the node configuration, the
// board statistics or the conference file hold (shorter or longer than a record), the
// door's record holds the file's first record, with the bytes past a short file's end as
// they were, and the flags taken from the drop file say what its bytes say.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "door/door_state.h"
#include "door/host_files.h"
#include "fuzz_support.h"
#include "runtime/bytes.h"
#include "runtime/file_mode.h"

namespace {

std::string directory;

constexpr const char* kFileNames[] = {"PCEDOOR.DA0", "EXPRESS.CF0", "CONFER.CFG", "BBS.DAT"};

void RemoveDirectory() {
  for (const char* name : kFileNames) std::remove((directory + "/" + name).c_str());
  rmdir(directory.c_str());
}

// In memory where the host has it, so that the files cost no disk; removed at the end.
void SetUpOnce() {
  if (!directory.empty()) return;
  for (const char* parent : {"/dev/shm", "/tmp"}) {
    std::string pattern = std::string(parent) + "/vx-fuzz-hostfiles-XXXXXX";
    if (mkdtemp(&pattern[0]) == nullptr) continue;
    directory = pattern;
    std::atexit(RemoveDirectory);
    return;
  }
  FUZZ_CHECK(!"no temporary directory");
}

void WriteFile(const char* name, const uint8_t* bytes, size_t count) {
  std::FILE* file = std::fopen((directory + "/" + name).c_str(), "wb");
  FUZZ_CHECK(file != nullptr);
  FUZZ_CHECK(std::fwrite(bytes, 1, count, file) == count);
  std::fclose(file);
}

constexpr uint8_t kFill = 0xA5;

// Writes `name` with the file's bytes and reads it with `read` into `record` (filled with
// kFill before): the record holds the file's first record, and kFill past a short file's
// end.
void CheckFirstRecordRead(const char* name, void (*read)(), uint8_t* record, size_t recordSize,
                          const bool& wasRead, const uint8_t* file, size_t fileSize) {
  std::memset(record, kFill, recordSize);
  WriteFile(name, file, fileSize);
  read();
  FUZZ_CHECK(wasRead);
  const size_t got = std::min(recordSize, fileSize);
  FUZZ_CHECK(std::memcmp(record, file, got) == 0);
  for (size_t i = got; i < recordSize; ++i) FUZZ_CHECK(record[i] == kFill);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetUpOnce();
  FuzzInput input{data, size};
  const uint8_t which = input.Byte() % 4;
  const uint8_t conference = input.Byte();
  const uint8_t* bytes = input.data;
  const size_t count = input.size;
  DoorState = DoorStateRecord{};
  SetFileMode(kDefaultFileMode);
  DoorState.BbsDir = (directory + "/").c_str();

  if (which == 0) {
    CheckFirstRecordRead("PCEDOOR.DA0", ReadDropFile, DoorState.Drop.bytes,
                         sizeof DoorState.Drop.bytes, DoorState.DropFileRead, bytes, count);
    FUZZ_CHECK(DoorState.LocalMode == (GetU8(DoorState.Drop.bytes, Drop::LocalLogon) != 0));
    FUZZ_CHECK(DoorState.AnsiEnabled == (GetU8(DoorState.Drop.bytes, Drop::AnsiCaller) != 0));
    FUZZ_CHECK(DoorState.TimeLeftAtStart == GetI16(DoorState.Drop.bytes, Drop::TimeLeft));
  } else if (which == 1) {
    CheckFirstRecordRead("EXPRESS.CF0", ReadNodeConfig, DoorState.Config.bytes,
                         sizeof DoorState.Config.bytes, DoorState.ConfigRead, bytes, count);
  } else if (which == 2) {
    // A record read past the end is a run-time error of the program: only whole records.
    const size_t records = count / kConferenceRecordSize;
    const size_t wanted = conference < 2 ? 0 : conference - 1u;
    if (conference > 200 || wanted >= records) return 0;
    WriteFile("CONFER.CFG", bytes, count);
    LoadConference(conference);
    FUZZ_CHECK(std::memcmp(DoorState.Conference.bytes, bytes + wanted * kConferenceRecordSize,
                           kConferenceRecordSize) == 0);
  } else {
    if (count < kBbsStatsRecordSize) return 0;  // the same: a short read ends the program
    WriteFile("BBS.DAT", bytes, count);
    BbsStatsRecord stats;
    FUZZ_CHECK(ReadBbsStats(stats));
    FUZZ_CHECK(std::memcmp(stats.bytes, bytes, kBbsStatsRecordSize) == 0);
  }
  return 0;
}

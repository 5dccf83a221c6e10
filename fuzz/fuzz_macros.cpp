// The @-macro pass over fixed host records (texts at and beyond their capacities, a
// conference file of 200 records, the board statistics): the result stays within the
// text's capacity, and a text without "@" is left as it was.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "door/door_state.h"
#include "door/macros.h"
#include "fuzz_support.h"
#include "pc/host/program_machine.h"
#include "runtime/bytes.h"

namespace {

constexpr uint8_t kConferences = 200;

// Fixed bytes, the same on every run: a little generator, so that texts and numbers hold
// every kind of byte, "@" and control bytes included.
void FillFixed(uint8_t* bytes, size_t count, uint32_t seed) {
  for (size_t i = 0; i < count; ++i) {
    seed = seed * 1103515245u + 12345u;
    bytes[i] = static_cast<uint8_t>(seed >> 16);
  }
}

void WriteFile(const std::string& path, const uint8_t* bytes, size_t count) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  FUZZ_CHECK(file != nullptr);
  FUZZ_CHECK(std::fwrite(bytes, 1, count, file) == count);
  std::fclose(file);
}

std::string directoryMade;

void RemoveDirectory() {
  for (const char* name : {"/CONFER.CFG", "/BBS.DAT"}) std::remove((directoryMade + name).c_str());
  rmdir(directoryMade.c_str());
}

// The host directory and the records, made once for the whole run, removed at its end.
void SetUpOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  char directory[] = "/tmp/vx-fuzz-macros-XXXXXX";
  FUZZ_CHECK(mkdtemp(directory) != nullptr);
  std::atexit(RemoveDirectory);
  static uint8_t conferences[kConferences * kConferenceRecordSize];
  FillFixed(conferences, sizeof conferences, 7);
  WriteFile(std::string(directory) + "/CONFER.CFG", conferences, sizeof conferences);
  uint8_t stats[kBbsStatsRecordSize];
  FillFixed(stats, sizeof stats, 11);
  WriteFile(std::string(directory) + "/BBS.DAT", stats, sizeof stats);
  directoryMade = directory;
  DoorState.BbsDir = (directoryMade + "/").c_str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetUpOnce();
  FuzzInput input{data, size};
  FillFixed(DoorState.Drop.bytes, sizeof DoorState.Drop.bytes, 3);
  FillFixed(DoorState.Config.bytes, sizeof DoorState.Config.bytes, 5);
  SetU8(DoorState.Drop.bytes, Drop::CurrentConference, input.Byte());
  SetU16(DoorState.Drop.bytes, Drop::ComputerType, input.Byte());
  SetU16(DoorState.Drop.bytes, Drop::RatioType, input.Byte() & 7);
  DoorState.AnsiEnabled = false;
  DoorState.QuietMode = true;
  PcHostConsoleReset();

  const String255 text = input.Rest();
  String255 wide(text);
  ReplaceMacros(wide);
  ShortString<40> narrow(text);
  ReplaceMacros(narrow);
  FUZZ_CHECK(narrow.Length() <= 40);
  if (std::memchr(text.Data(), '@', text.Length()) == nullptr) {
    FUZZ_CHECK(wide.Equals(text));
    FUZZ_CHECK(narrow.Equals(ShortString<40>(text)));
  }
  PcHostSpeakerLogClear();
  return 0;
}

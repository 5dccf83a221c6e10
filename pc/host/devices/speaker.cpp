// The PC speaker: its commands are recorded.
#include <string>

#include "pc/host/devices/speaker.h"
#include "pc/host/machine/machine.h"
#include "pc/speaker.h"

namespace {

// A long run keeps only the start of its log.
constexpr size_t kLogLimit = 64 * 1024;

void Record(const std::string& entry) {
  std::string& log = TheMachine().speakerLog;
  if (log.size() < kLogLimit) log += entry;
}

}  // namespace

void PcSpeakerOn(uint16_t hertz) {
  Record("on " + std::to_string(hertz) + ";");
}

void PcSpeakerOff() {
  Record("off;");
}

void HostSpeakerNoteWait(uint16_t milliseconds) {
  Record("wait " + std::to_string(milliseconds) + ";");
}

std::string PcHostSpeakerLog() {
  return TheMachine().speakerLog;
}

void PcHostSpeakerLogClear() {
  TheMachine().speakerLog.clear();
}

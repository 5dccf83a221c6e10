// The PC speaker: its commands are recorded.
#include "pc/host/devices/speaker.h"

namespace {

// A long run keeps only the start of its log.
constexpr size_t kLogLimit = 64 * 1024;

}  // namespace

void HostSpeaker::Record(const std::string& entry) {
  if (log_.size() < kLogLimit) log_ += entry;
}

void HostSpeaker::On(uint16_t hertz) {
  Record("on " + std::to_string(hertz) + ";");
}

void HostSpeaker::Off() {
  Record("off;");
}

void HostSpeaker::NoteWait(uint16_t milliseconds) {
  Record("wait " + std::to_string(milliseconds) + ";");
}

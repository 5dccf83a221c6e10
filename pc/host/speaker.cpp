// The PC speaker (its commands are recorded) and the plain wait.
#include <string>

#include "console_output.h"
#include "host_clock.h"
#include "host_speaker.h"
#include "pc/speaker.h"

namespace {

// A long run keeps only the start of its log.
constexpr size_t kLogLimit = 64 * 1024;

std::string speakerLog;

void Record(const std::string& entry) {
  if (speakerLog.size() < kLogLimit) speakerLog += entry;
}

}  // namespace

void PcSpeakerOn(uint16_t hertz) {
  Record("on " + std::to_string(hertz) + ";");
}

void PcSpeakerOff() {
  Record("off;");
}

void PcDelay(uint16_t milliseconds) {
  Record("wait " + std::to_string(milliseconds) + ";");
  ConsoleOutputFlush();
  HostClockWait(static_cast<uint64_t>(milliseconds) * 1000000ULL);
}

std::string PcHostSpeakerLog() {
  return speakerLog;
}

void PcHostSpeakerLogClear() {
  speakerLog.clear();
}

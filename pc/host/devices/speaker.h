// The PC speaker: what it was told is kept as a log, "on 400;wait 150;on 300;wait 100;off;".
#pragma once

#include <stdint.h>

#include <string>

class HostSpeaker {
 public:
  void On(uint16_t hertz);
  void Off();
  // A wait of the program goes into the log between the tones it separates.
  void NoteWait(uint16_t milliseconds);

  const std::string& Log() const { return log_; }
  void ClearLog() { log_.clear(); }

 private:
  void Record(const std::string& entry);

  std::string log_;
};

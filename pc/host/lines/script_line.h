// A scripted caller on a serial line (PCSIM_LINE<n>=script:<file>): modem-line changes and
// bytes at given machine times, from a caller script. Before its first event all four
// lines are low. Bytes the script sends queue up behind those not yet taken; while the
// port's RTS is low the caller holds them back.
#pragma once

#include <stdint.h>

#include <deque>
#include <string>
#include <vector>

#include "pc/host/lines/caller_script.h"
#include "pc/host/lines/serial_line.h"

class HostScriptLine final : public HostSerialLine {
 public:
  explicit HostScriptLine(std::vector<CallerScriptEvent> events);

  // Reads and parses the script file; false with "<file>, line <n>: <what>" (or why the
  // file cannot be read) in `error`.
  static bool Load(const std::string& path, std::vector<CallerScriptEvent>* events,
                   std::string* error);

  uint64_t NextChangeNanos() override;
  void Advance(uint64_t nanos) override;
  uint8_t ModemLines() override { return lines_; }
  bool TakeByte(uint8_t* byte) override;

  void LineTransmit(uint64_t, uint8_t) override {}
  void LineControl(uint64_t, bool, bool rts) override { rts_ = rts; }
  void LineSettings(uint64_t, const HostLineSettings&) override {}

 private:
  void Apply(const CallerScriptEvent& event);

  std::vector<CallerScriptEvent> events_;
  size_t next_ = 0;
  uint8_t lines_ = 0;
  bool rts_ = false;
  std::deque<CallerByteRun> ready_;
};

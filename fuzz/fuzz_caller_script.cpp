// The simulated PC's caller-script parser: any bytes give events in time order and a
// message only for a bad line (naming it, in printable text); the events, written out as
// a script again, parse to the same events.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "pc/host/lines/caller_script.h"

namespace {

const char* const kEventNames[] = {"dcd", "dsr", "cts", "ri", "send"};

std::string Script(const std::vector<CallerScriptEvent>& events) {
  std::string text = "# written again\n";
  for (const CallerScriptEvent& event : events) {
    text += std::to_string(event.nanos) + "ns " + kEventNames[static_cast<int>(event.kind)];
    if (event.kind != CallerEventKind::Send) text += event.level ? " 1" : " 0";
    for (const CallerByteRun& run : event.bytes) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%02X", run.byte);
      text += " " + std::to_string(run.count) + "x" + hex;
    }
    text += "\n";
  }
  return text;
}

bool Same(const CallerScriptEvent& a, const CallerScriptEvent& b) {
  if (a.nanos != b.nanos || a.kind != b.kind || a.bytes.size() != b.bytes.size()) return false;
  if (a.kind != CallerEventKind::Send && a.level != b.level) return false;
  for (size_t i = 0; i < a.bytes.size(); ++i)
    if (a.bytes[i].byte != b.bytes[i].byte || a.bytes[i].count != b.bytes[i].count) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<CallerScriptEvent> events;
  std::string error;
  const bool ok = ParseCallerScript(reinterpret_cast<const char*>(data), size, &events, &error);
  FUZZ_CHECK(ok == error.empty());
  if (!ok) {
    FUZZ_CHECK(error.rfind("line ", 0) == 0);
    for (char ch : error) FUZZ_CHECK(ch >= 0x20 && ch < 0x7F);
  }
  for (size_t i = 0; i < events.size(); ++i) {
    if (i > 0) FUZZ_CHECK(events[i].nanos >= events[i - 1].nanos);
    FUZZ_CHECK((events[i].kind == CallerEventKind::Send) == !events[i].bytes.empty());
    for (const CallerByteRun& run : events[i].bytes) FUZZ_CHECK(run.count >= 1);
  }
  const std::string again = Script(events);
  std::vector<CallerScriptEvent> reread;
  FUZZ_CHECK(ParseCallerScript(again.data(), again.size(), &reread, &error));
  FUZZ_CHECK(reread.size() == events.size());
  for (size_t i = 0; i < events.size(); ++i) FUZZ_CHECK(Same(events[i], reread[i]));
  return 0;
}

#include "converter/start_failure.h"

#include "runtime/halt.h"

namespace {

// "\xFE" is the small square of code page 437 that marks the messages.
constexpr char kMarker[] = "  \xFE";

String255 MarkedMessage(const char* text) {
  String255 message(kMarker);
  message.Append(text);
  return message;
}

// The text, then the name it is about and a closing "!".
String255 MarkedMessage(const char* text, const ShortStringBase& name) {
  String255 message = MarkedMessage(text);
  message.Append(name);
  message.Append('!');
  return message;
}

}  // namespace

String255 LogPathUnsetMessage() {
  return MarkedMessage(" DSZLOG is NOT set! Try something like 'SET DSZLOG=C:\\BBS\\DSZ0.LOG'!");
}

String255 LogNotOpenedMessage(const ShortStringBase& logPath) {
  return MarkedMessage(" File NOT found: ", logPath);
}

String255 RecordFileNotCreatedMessage(const ShortStringBase& node) {
  return MarkedMessage(" Cannot open or create file PCETRANS.", node);
}

void StopAtStart(const ShortStringBase& message, uint8_t exitLevel, const OutputSink& sink) {
  sink.printLine(message);
  sink.newLine();
  Halt(exitLevel);
}

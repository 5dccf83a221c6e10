#include "converter/start_failure.h"

#include "runtime/halt.h"

namespace {
// "\xFE" is the small square of code page 437 that marks the messages.
constexpr char kMarker[] = "  \xFE";
}  // namespace

String255 LogPathUnsetMessage() {
  String255 message(kMarker);
  message.Append(" DSZLOG is NOT set! Try something like 'SET DSZLOG=C:\\BBS\\DSZ0.LOG'!");
  return message;
}

String255 LogNotOpenedMessage(const ShortStringBase& logPath) {
  String255 message(kMarker);
  message.Append(" File NOT found: ");
  message.Append(logPath);
  message.Append('!');
  return message;
}

String255 RecordFileNotCreatedMessage(const ShortStringBase& node) {
  String255 message(kMarker);
  message.Append(" Cannot open or create file PCETRANS.");
  message.Append(node);
  message.Append('!');
  return message;
}

void StopAtStart(const ShortStringBase& message, uint8_t exitLevel, const OutputSink& sink) {
  sink.printLine(message);
  sink.newLine();
  Halt(exitLevel);
}

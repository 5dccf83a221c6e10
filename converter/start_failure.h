// The three ways a run stops before the transfer log is read.
#pragma once

#include <stdint.h>

#include "converter/output_sink.h"
#include "runtime/short_string.h"

namespace StartFailureLevel {
constexpr uint8_t RecordFileNotCreated = 252;
constexpr uint8_t LogNotOpened = 253;
constexpr uint8_t LogPathUnset = 254;
}  // namespace StartFailureLevel

String255 LogPathUnsetMessage();
String255 LogNotOpenedMessage(const ShortStringBase& logPath);
String255 RecordFileNotCreatedMessage(const ShortStringBase& node);

// Prints the message and an empty line, then halts with `exitLevel`.
[[noreturn]] void StopAtStart(const ShortStringBase& message, uint8_t exitLevel,
                              const OutputSink& sink);

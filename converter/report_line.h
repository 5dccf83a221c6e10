// The line shown for every recorded entry: direction label, byte figure, speed, name.
#pragma once

#include "converter/log_entry.h"
#include "converter/output_sink.h"
#include "runtime/short_string.h"

// The file name with a..z in capitals; the record keeps the name as read.
ShortString<kFileNameCapacity> DisplayName(const ShortStringBase& fileName);

void ShowReportLine(const LogEntry& entry, const OutputSink& sink);

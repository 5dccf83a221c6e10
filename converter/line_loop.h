// The converter's main loop: every log line parsed, its speed replaced, its report line
// shown, its totals counted and its record appended.
#pragma once

#include "converter/log_line.h"
#include "converter/output_sink.h"
#include "converter/transfer_totals.h"
#include "runtime/record_file.h"
#include "runtime/text_file.h"

// Runs to the end of the log. Read and write failures end the program with a run-time
// error; a write that fails leaves no part of its record in the file.
void ConvertLog(TextFile& log, RecordFile& records, const LineLoopSettings& settings,
                TransferTotals& totals, const OutputSink& sink);

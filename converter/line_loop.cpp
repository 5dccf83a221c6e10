#include "converter/line_loop.h"

#include "converter/report_line.h"
#include "converter/transfer_record.h"

void ConvertLog(TextFile& log, RecordFile& records, const LineLoopSettings& settings,
                TransferTotals& totals, const OutputSink& sink) {
  String255 line;
  LogLineTrace trace;
  while (!log.AtEnd()) {
    log.ReadLine(line);
    LogEntry entry;
    if (!TakeLogLine(line, settings, entry, trace)) continue;
    ShowReportLine(entry, sink);
    CountEntry(totals, entry);
    TransferRecord record = BuildTransferRecord(entry);
    records.Write(record.bytes);
  }
}

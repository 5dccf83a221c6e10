#include "converter/line_loop.h"

#include "converter/log_parser.h"
#include "converter/report_line.h"
#include "converter/transfer_record.h"

void ConvertLog(TextFile& log, RecordFile& records, const LineLoopSettings& settings,
                TransferTotals& totals, const OutputSink& sink) {
  String255 line;
  while (!log.AtEnd()) {
    log.ReadLine(line);
    LogEntry entry;
    if (!ParseLogLine(line, settings.UpCode, settings.DownCode, entry)) continue;
    ReplaceSpeed(entry, settings.Speed);
    ShowReportLine(entry, sink);
    CountEntry(totals, entry);
    TransferRecord record = BuildTransferRecord(entry);
    records.Write(record.bytes);
  }
}

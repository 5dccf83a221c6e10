// The floor for the converter benchmark: the same transfer log read line by line through
// the run time's TextFile, one 102-byte record written per line through RecordFile, on
// the same simulated PC as the converter, but no parsing and no screen. What the converter
// costs above this is its own work.
#include <stdint.h>

#include "pc/dos_process.h"
#include "pc/program.h"
#include "runtime/halt.h"
#include "runtime/record_file.h"
#include "runtime/short_string.h"
#include "runtime/text_file.h"

namespace {

constexpr uint16_t kRecordSize = 102;
constexpr uint8_t kPathField = 1;  // length byte, then up to 80 characters
constexpr uint8_t kPathCapacity = 80;

String255 EnvironmentText(const char* name) {
  String255 text;
  text.SetLength(PcEnvText(name, text.Data(), text.Capacity()));
  return text;
}

}  // namespace

void ProgramMain() {
  String255 logPath = EnvironmentText("DSZLOG");
  String255 recordPath = EnvironmentText("PCEXPRESS");
  if (!recordPath.Empty() && recordPath.At(recordPath.Length() - 1) != '\\')
    recordPath.Append('\\');
  recordPath.Append("PCETRANS.1");

  TextFile log;
  log.Assign(logPath);
  if (log.TryOpenRead() != 0) Halt(253);
  RecordFile records;
  records.Assign(recordPath);
  if (records.TryCreate(kRecordSize) != 0) Halt(252);

  // The line's first characters stand in for the file specification, so that every
  // record is written from what was read.
  uint8_t record[kRecordSize] = {};
  String255 line;
  while (!log.AtEnd()) {
    log.ReadLine(line);
    uint8_t length = line.Length() < kPathCapacity ? line.Length() : kPathCapacity;
    record[kPathField] = length;
    for (uint8_t i = 0; i < length; ++i) record[kPathField + 1 + i] = line.At(i);
    records.Write(record);
  }
  records.Close();
  log.Close();
  TryDeleteFile(logPath);
  Halt(0);
}

#include "door/host_files.h"

bool ReadBbsStats(BbsStatsRecord& record) {
  RecordFile file;
  if (!OpenRecordFileWithin(file, BbsFilePath(kBbsStatsFileName), kBbsStatsRecordSize,
                            kBbsStatsOpenAttempts)) {
    return false;
  }
  file.Read(record.bytes);
  file.Close();
  return true;
}

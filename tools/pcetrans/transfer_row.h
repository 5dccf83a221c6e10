// One transfer record decoded for showing: direction from the two flag bytes, the numbers,
// and the texts as UTF-8. Whatever a damaged record holds, decoding never fails; what
// does not fit the layout is kept in the row's notes. Records are read one at a time, so
// that a file of any length (or an endless device) is shown in bounded memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "converter/transfer_record.h"

namespace pcetrans {

// What the record's flags say, seen from the board's side as the converter's report and
// the host see it: a file the caller uploaded is one the board downloaded.
enum class Direction {
  Download,  // UpFlag 1, ErrorFlag 0: the board received the file (the caller uploaded it)
  Upload,    // UpFlag 0, ErrorFlag 0: the board sent the file (the caller downloaded it)
  Error,     // UpFlag 1, ErrorFlag 1: the transfer failed
  Invalid,   // any other combination (0/1 is never written; other byte values neither)
};

// "download", "upload", "error" or "invalid": the report's words in lower case.
const char* DirectionWord(Direction direction);

struct TransferRow {
  size_t number = 0;  // 1 for the file's first record
  uint8_t upFlag = 0;
  uint8_t errorFlag = 0;
  Direction direction = Direction::Invalid;
  int32_t bytes = 0;
  uint16_t cps = 0;
  std::string name;  // UTF-8
  std::string path;  // UTF-8
  // Problems found in the record, such as a length byte beyond its field's capacity (the
  // text is then cut to the capacity).
  std::vector<std::string> notes;
};

// Decodes one record of kTransferRecordSize bytes.
TransferRow DecodeRecord(const uint8_t* record, size_t number);

// The most whole records a file can hold: DOS ends a file at 4 GiB - 1 bytes.
constexpr size_t kMostRecords = 0xFFFFFFFFu / kTransferRecordSize;

// Reads records one at a time from a stream. Reading stops at the end of the input, at a
// read error, at a partial record, or after kMostRecords (more input cannot be a record
// file).
class RecordReader {
 public:
  explicit RecordReader(std::FILE* file) : file_(file) {}

  // The next whole record; false when there is none (see Problem()).
  bool Next(TransferRow* row);

  // What ended the reading other than a clean end of the input, as a message ("" for
  // none): a partial record, input beyond kMostRecords, or a read error.
  std::string Problem() const;

 private:
  std::FILE* file_;
  size_t records_ = 0;
  size_t partialBytes_ = 0;
  bool tooLong_ = false;
  int readError_ = 0;
};

// Decodes a whole file's contents held in memory: every whole record, then false with the
// problem in `error` when a partial record follows them.
bool DecodeRecordFile(const std::string& contents, std::vector<TransferRow>* rows,
                      std::string* error);

}  // namespace pcetrans

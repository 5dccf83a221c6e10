// One transfer record decoded for showing: direction from the two flag bytes, the numbers,
// and the texts as UTF-8. Whatever a damaged record holds, decoding never fails; what
// does not fit the layout is kept in the row's notes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pcetrans {

// Seen from the caller's side, as the record's flags say it.
enum class Direction {
  Up,       // UpFlag 1, ErrorFlag 0: the caller uploaded, the board received the file
  Down,     // UpFlag 0, ErrorFlag 0: the caller downloaded, the board sent the file
  Error,    // UpFlag 1, ErrorFlag 1: the transfer failed
  Invalid,  // any other combination (0/1 is never written; other byte values neither)
};

// "up", "down", "error" or "invalid".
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

// Decodes one 102-byte record.
TransferRow DecodeRecord(const uint8_t* record, size_t number);

// Decodes a whole file's contents. A length that is not a whole number of records gives
// false and a message in `error`; an empty file gives no rows.
bool DecodeRecordFile(const std::string& contents, std::vector<TransferRow>* rows,
                      std::string* error);

}  // namespace pcetrans

#include "transfer_row.h"

#include <cerrno>
#include <cstring>

#include "cp437_utf8.h"
#include "runtime/bytes.h"
#include "text_fields.h"

namespace pcetrans {
namespace {

using toolcommon::Counted;
using toolcommon::Cp437ToUtf8;

namespace Field = TransferRecordField;

Direction DirectionOf(uint8_t upFlag, uint8_t errorFlag) {
  if (upFlag == 1 && errorFlag == 0) return Direction::Download;
  if (upFlag == 0 && errorFlag == 0) return Direction::Upload;
  if (upFlag == 1 && errorFlag == 1) return Direction::Error;
  return Direction::Invalid;
}

// The text of a length-prefixed field, cut to its capacity; a length beyond it is noted.
std::string FieldText(const uint8_t* record, size_t lengthOffset, uint8_t capacity,
                      const char* fieldName, std::vector<std::string>& notes) {
  uint8_t length = GetU8(record, lengthOffset);
  if (length > capacity) {
    notes.push_back(std::string(fieldName) + " length " + std::to_string(length) + " > " +
                    std::to_string(capacity) + ", cut");
    length = capacity;
  }
  return Cp437ToUtf8(record + lengthOffset + 1, length);
}

}  // namespace

const char* DirectionWord(Direction direction) {
  switch (direction) {
    case Direction::Download:
      return "download";
    case Direction::Upload:
      return "upload";
    case Direction::Error:
      return "error";
    case Direction::Invalid:
      break;
  }
  return "invalid";
}

TransferRow DecodeRecord(const uint8_t* record, size_t number) {
  TransferRow row;
  row.number = number;
  row.upFlag = GetU8(record, Field::UpFlag);
  row.errorFlag = GetU8(record, Field::ErrorFlag);
  row.direction = DirectionOf(row.upFlag, row.errorFlag);
  if (row.direction == Direction::Invalid) {
    row.notes.push_back("flags up=" + std::to_string(row.upFlag) +
                        " error=" + std::to_string(row.errorFlag));
  }
  row.path = FieldText(record, Field::FilePathLength, kFilePathCapacity, "path", row.notes);
  row.name = FieldText(record, Field::FileNameLength, kFileNameCapacity, "name", row.notes);
  row.cps = GetU16(record, Field::Cps);
  row.bytes = GetI32(record, Field::Bytes);
  if (row.bytes <= 0) row.notes.push_back("bytes not positive");
  return row;
}

bool RecordReader::Next(TransferRow* row) {
  if (readError_ != 0 || partialBytes_ != 0 || tooLong_) return false;
  uint8_t record[kTransferRecordSize];
  const size_t got = std::fread(record, 1, sizeof record, file_);
  if (got < sizeof record && std::ferror(file_)) {
    readError_ = errno != 0 ? errno : EIO;
    return false;
  }
  if (got == 0) return false;
  if (got < sizeof record) {
    partialBytes_ = got;
    return false;
  }
  if (records_ == kMostRecords) {
    tooLong_ = true;
    return false;
  }
  ++records_;
  *row = DecodeRecord(record, records_);
  return true;
}

std::string RecordReader::Problem() const {
  if (readError_ != 0) return std::string("read error: ") + std::strerror(readError_);
  if (tooLong_) {
    return "longer than a record file can be (" + Counted(kMostRecords, "whole record") +
           " in 4 GiB - 1 bytes); not a transfer record file";
  }
  if (partialBytes_ == 0) return "";
  const unsigned long long length =
      static_cast<unsigned long long>(records_) * kTransferRecordSize + partialBytes_;
  return "length " + std::to_string(length) + " bytes is not a multiple of the " +
         std::to_string(kTransferRecordSize) +
         "-byte record size: " + Counted(partialBytes_, "byte") + " of a partial record follow" +
         (partialBytes_ == 1 ? "s" : "") + " the " + Counted(records_, "whole record");
}

bool DecodeRecordFile(const std::string& contents, std::vector<TransferRow>* rows,
                      std::string* error) {
  rows->clear();
  if (contents.empty()) return true;
  std::FILE* file = fmemopen(const_cast<char*>(contents.data()), contents.size(), "rb");
  if (file == nullptr) {
    *error = std::strerror(errno);
    return false;
  }
  RecordReader reader(file);
  TransferRow row;
  while (reader.Next(&row)) rows->push_back(row);
  std::fclose(file);
  *error = reader.Problem();
  return error->empty();
}

}  // namespace pcetrans

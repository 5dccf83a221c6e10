#include "transfer_row.h"

#include "cp437_utf8.h"
#include "runtime/bytes.h"
#include "transfer_record_layout.h"

namespace pcetrans {
namespace {

namespace Layout = TransferRecordLayout;

Direction DirectionOf(uint8_t upFlag, uint8_t errorFlag) {
  if (upFlag == 1 && errorFlag == 0) return Direction::Up;
  if (upFlag == 0 && errorFlag == 0) return Direction::Down;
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

std::string Counted(size_t count, const char* noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

}  // namespace

const char* DirectionWord(Direction direction) {
  switch (direction) {
    case Direction::Up:
      return "up";
    case Direction::Down:
      return "down";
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
  row.upFlag = GetU8(record, Layout::kUpFlag);
  row.errorFlag = GetU8(record, Layout::kErrorFlag);
  row.direction = DirectionOf(row.upFlag, row.errorFlag);
  if (row.direction == Direction::Invalid) {
    row.notes.push_back("flags up=" + std::to_string(row.upFlag) +
                        " error=" + std::to_string(row.errorFlag));
  }
  row.path = FieldText(record, Layout::kPathLength, Layout::kPathCapacity, "path", row.notes);
  row.name = FieldText(record, Layout::kNameLength, Layout::kNameCapacity, "name", row.notes);
  row.cps = GetU16(record, Layout::kCps);
  row.bytes = GetI32(record, Layout::kBytes);
  if (row.bytes <= 0) row.notes.push_back("bytes not positive");
  return row;
}

bool DecodeRecordFile(const std::string& contents, std::vector<TransferRow>* rows,
                      std::string* error) {
  rows->clear();
  size_t whole = contents.size() / Layout::kSize;
  size_t rest = contents.size() % Layout::kSize;
  if (rest != 0) {
    *error = "length " + std::to_string(contents.size()) + " bytes is not a multiple of the " +
             std::to_string(Layout::kSize) + "-byte record size (" +
             Counted(whole, "whole record") + " and " + Counted(rest, "byte") +
             " left over); not a transfer record file";
    return false;
  }
  rows->reserve(whole);
  const uint8_t* data = reinterpret_cast<const uint8_t*>(contents.data());
  for (size_t i = 0; i < whole; ++i) rows->push_back(DecodeRecord(data + i * Layout::kSize, i + 1));
  return true;
}

}  // namespace pcetrans

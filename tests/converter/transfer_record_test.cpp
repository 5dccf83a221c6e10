#include "converter/transfer_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

LogEntry Entry(EntryKind kind, const char* path, const char* name, uint16_t cps, int32_t bytes) {
  LogEntry entry;
  entry.Kind = kind;
  entry.FilePath = path;
  entry.FileName = name;
  entry.Cps = cps;
  entry.Bytes = bytes;
  return entry;
}

// The record as the host reads it, written out byte by byte.
std::vector<uint8_t> Expected(uint8_t upFlag, const char* path, const char* name,
                              std::vector<uint8_t> cps, std::vector<uint8_t> bytes,
                              uint8_t errorFlag) {
  std::vector<uint8_t> record(102, 0);
  record[0] = upFlag;
  record[1] = static_cast<uint8_t>(std::strlen(path));
  std::memcpy(&record[2], path, std::strlen(path));
  record[82] = static_cast<uint8_t>(std::strlen(name));
  std::memcpy(&record[83], name, std::strlen(name));
  std::copy(cps.begin(), cps.end(), record.begin() + 95);
  std::copy(bytes.begin(), bytes.end(), record.begin() + 97);
  record[101] = errorFlag;
  return record;
}

std::vector<uint8_t> Bytes(const TransferRecord& record) {
  return std::vector<uint8_t>(record.bytes, record.bytes + sizeof record.bytes);
}

TEST(TransferRecordTest, UpEntryHasUpFlagAndLittleEndianFigures) {
  TransferRecord record =
      BuildTransferRecord(Entry(EntryKind::Up, "C:\\UPLOAD\\file.zip", "file.zip", 1678, 5000));
  EXPECT_EQ(Bytes(record), Expected(1, "C:\\UPLOAD\\file.zip", "file.zip", {0x8E, 0x06},
                                    {0x88, 0x13, 0x00, 0x00}, 0));
}

TEST(TransferRecordTest, DownAndErrorEntriesSetTheirFlags) {
  EXPECT_EQ(Bytes(BuildTransferRecord(Entry(EntryKind::Down, "A", "A", 49500, 0x12345678))),
            Expected(0, "A", "A", {0x5C, 0xC1}, {0x78, 0x56, 0x34, 0x12}, 0));
  EXPECT_EQ(Bytes(BuildTransferRecord(Entry(EntryKind::Error, "NEWS.TXT", "NEWS.TXT", 0, 5000))),
            Expected(1, "NEWS.TXT", "NEWS.TXT", {0, 0}, {0x88, 0x13, 0, 0}, 1));
}

TEST(TransferRecordTest, FullTextsFillTheirFieldsAndNothingSpills) {
  std::string path(80, 'P');
  std::string name(12, 'N');
  TransferRecord record =
      BuildTransferRecord(Entry(EntryKind::Up, path.c_str(), name.c_str(), 0xFFFF, 2147483647));
  EXPECT_EQ(Bytes(record),
            Expected(1, path.c_str(), name.c_str(), {0xFF, 0xFF}, {0xFF, 0xFF, 0xFF, 0x7F}, 0));
}

TEST(TransferRecordTest, BytesBehindShortTextsAreZeroWhateverTheEntryHeldBefore) {
  LogEntry entry = Entry(EntryKind::Up, std::string(80, 'X').c_str(), "LONGNAME.ZIP", 1, 1);
  entry.FilePath = "A:B";
  entry.FileName = "B";
  EXPECT_EQ(Bytes(BuildTransferRecord(entry)), Expected(1, "A:B", "B", {1, 0}, {1, 0, 0, 0}, 0));
}

}  // namespace

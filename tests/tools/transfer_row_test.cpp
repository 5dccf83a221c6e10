// Decoding transfer records: flags, numbers, texts and damaged records.
#include "transfer_row.h"

#include <gtest/gtest.h>

#include "cp437_utf8.h"
#include "tests/support/transfer_record_builder.h"

namespace {

using pcetrans::DecodeRecord;
using pcetrans::DecodeRecordFile;
using pcetrans::Direction;
using pcetrans::TransferRow;

TransferRow Decode(const TransferRecordBuilder& builder) {
  std::string bytes = builder.Bytes();
  return DecodeRecord(reinterpret_cast<const uint8_t*>(bytes.data()), 7);
}

struct FlagCase {
  uint8_t upFlag;
  uint8_t errorFlag;
  Direction direction;
  const char* word;
};

TEST(TransferRowTest, FlagsGiveTheBoardsDirection) {
  const FlagCase cases[] = {
      {1, 0, Direction::Download, "download"}, {0, 0, Direction::Upload, "upload"},
      {1, 1, Direction::Error, "error"},       {0, 1, Direction::Invalid, "invalid"},
      {2, 0, Direction::Invalid, "invalid"},   {1, 255, Direction::Invalid, "invalid"},
  };
  for (const FlagCase& c : cases) {
    TransferRecordBuilder builder;
    builder.upFlag = c.upFlag;
    builder.errorFlag = c.errorFlag;
    TransferRow row = Decode(builder);
    SCOPED_TRACE(std::to_string(c.upFlag) + "/" + std::to_string(c.errorFlag));
    EXPECT_EQ(row.direction, c.direction);
    EXPECT_STREQ(pcetrans::DirectionWord(row.direction), c.word);
    EXPECT_EQ(row.upFlag, c.upFlag);
    EXPECT_EQ(row.errorFlag, c.errorFlag);
    bool invalid = c.direction == Direction::Invalid;
    ASSERT_EQ(row.notes.size(), invalid ? 1u : 0u);
    if (invalid) {
      EXPECT_EQ(row.notes[0],
                "flags up=" + std::to_string(c.upFlag) + " error=" + std::to_string(c.errorFlag));
    }
  }
}

TEST(TransferRowTest, FieldsComeFromTheirOffsetsLittleEndian) {
  TransferRecordBuilder builder;
  builder.cps = 0xBEEF;
  builder.bytes = 0x12345678;
  builder.path = "D:/FILES/NEWS.TXT";
  builder.name = "NEWS.TXT";
  TransferRow row = Decode(builder);
  EXPECT_EQ(row.number, 7u);
  EXPECT_EQ(row.cps, 0xBEEF);
  EXPECT_EQ(row.bytes, 0x12345678);
  EXPECT_EQ(row.path, "D:/FILES/NEWS.TXT");
  EXPECT_EQ(row.name, "NEWS.TXT");
  EXPECT_TRUE(row.notes.empty());
}

TEST(TransferRowTest, OnlyTheLengthBytesCountOfEachText) {
  TransferRecordBuilder builder;
  builder.path = "C:\\DL\\LONGNAME.ZIP";
  builder.name = "LONGNAME.ZIP";
  builder.pathLength = 5;
  builder.nameLength = 0;
  TransferRow row = Decode(builder);
  EXPECT_EQ(row.path, "C:\\DL");
  EXPECT_EQ(row.name, "");
  EXPECT_TRUE(row.notes.empty());
}

TEST(TransferRowTest, FullFieldsAreNotFlagged) {
  TransferRecordBuilder builder;
  builder.path = std::string(80, 'P');
  builder.name = std::string(12, 'N');
  TransferRow row = Decode(builder);
  EXPECT_EQ(row.path, std::string(80, 'P'));
  EXPECT_EQ(row.name, std::string(12, 'N'));
  EXPECT_TRUE(row.notes.empty());
}

TEST(TransferRowTest, LengthsBeyondTheCapacityAreCutAndNoted) {
  TransferRecordBuilder builder;
  builder.path = std::string(80, 'P');
  builder.name = std::string(12, 'N');
  builder.pathLength = 255;
  builder.nameLength = 13;
  TransferRow row = Decode(builder);
  // The name's bytes follow the path field: a reader that does not cut the path would show
  // the name length byte and the name as part of the path.
  EXPECT_EQ(row.path, std::string(80, 'P'));
  EXPECT_EQ(row.name, std::string(12, 'N'));
  ASSERT_EQ(row.notes.size(), 2u);
  EXPECT_EQ(row.notes[0], "path length 255 > 80, cut");
  EXPECT_EQ(row.notes[1], "name length 13 > 12, cut");
}

TEST(TransferRowTest, NegativeOrZeroBytesAreShownAndNoted) {
  for (int32_t bytes : {0, -1, INT32_MIN}) {
    TransferRecordBuilder builder;
    builder.bytes = bytes;
    TransferRow row = Decode(builder);
    EXPECT_EQ(row.bytes, bytes);
    ASSERT_EQ(row.notes.size(), 1u);
    EXPECT_EQ(row.notes[0], "bytes not positive");
  }
}

TEST(TransferRowTest, Cp437TextBecomesUtf8Glyphs) {
  struct Case {
    uint8_t byte;
    const char* utf8;
  } const cases[] = {
      {'A', "A"},       {0x00, " "},      {0x01, "\u263A"}, {0x0D, "\u266A"},
      {0x1E, "\u25B2"}, {0x1F, "\u25BC"}, {0x7F, "\u2302"}, {0x81, "\u00FC"},
      {0xC9, "\u2554"}, {0xE1, "\u00DF"}, {0xFF, "\u00A0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(toolcommon::Cp437ToUtf8(&c.byte, 1), c.utf8) << "byte " << int(c.byte);
  }
  TransferRecordBuilder builder;
  builder.name =
      "\x81"
      "BER.ZIP";
  EXPECT_EQ(Decode(builder).name,
            "\u00FC"
            "BER.ZIP");
}

TEST(TransferRowTest, Utf8WidthCountsCharacters) {
  EXPECT_EQ(toolcommon::Utf8Width(""), 0u);
  EXPECT_EQ(toolcommon::Utf8Width("abc"), 3u);
  EXPECT_EQ(toolcommon::Utf8Width("\u00FC\u2554\u263A"), 3u);
}

TEST(TransferRowTest, FileDecodesEveryRecordInOrder) {
  std::string contents;
  for (int32_t bytes : {100, 200, 300}) {
    TransferRecordBuilder builder;
    builder.bytes = bytes;
    contents += builder.Bytes();
  }
  std::vector<TransferRow> rows;
  std::string error;
  ASSERT_TRUE(DecodeRecordFile(contents, &rows, &error));
  ASSERT_EQ(rows.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(rows[i].number, i + 1);
    EXPECT_EQ(rows[i].bytes, static_cast<int32_t>(100 * (i + 1)));
  }
}

TEST(TransferRowTest, EmptyFileHasNoRows) {
  std::vector<TransferRow> rows(1);
  std::string error;
  EXPECT_TRUE(DecodeRecordFile("", &rows, &error));
  EXPECT_TRUE(rows.empty());
}

TEST(TransferRowTest, FileOfPartRecordsIsRejected) {
  for (size_t size : {1u, 101u, 103u, 205u}) {
    std::vector<TransferRow> rows;
    std::string error;
    EXPECT_FALSE(DecodeRecordFile(std::string(size, '\0'), &rows, &error)) << size;
    EXPECT_NE(error.find("length " + std::to_string(size) + " bytes"), std::string::npos) << error;
    EXPECT_NE(error.find("multiple of the 102-byte record size"), std::string::npos) << error;
  }
}

}  // namespace

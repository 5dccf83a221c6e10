// Showing decoded records: the aligned table, CSV quoting and JSON escaping.
#include "transfer_format.h"

#include <gtest/gtest.h>

#include <sstream>

#include "cp437_utf8.h"
#include "tests/support/transfer_record_builder.h"

namespace {

using pcetrans::TransferRow;

// Puts the records end to end as in a file and runs them through the real decoder, so directions,
// notes and converted texts are what the formats would meet in use. The expectation fails the
// calling test if the decoder refuses the bytes.
std::vector<TransferRow> Rows(const std::vector<TransferRecordBuilder>& builders) {
  std::string contents;
  for (const TransferRecordBuilder& builder : builders) contents += builder.Bytes();
  std::vector<TransferRow> rows;
  std::string error;
  EXPECT_TRUE(pcetrans::DecodeRecordFile(contents, &rows, &error)) << error;
  return rows;
}

// getline drops the line ends, and a final one adds no empty line, so the size of the result is
// the number of lines shown.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Column (in characters) at which `needle` starts in UTF-8 `line`.
size_t ColumnOf(const std::string& line, const std::string& needle) {
  // The position found is in bytes, so the text before it is measured in characters to get the
  // column, counted from 0. Comparing byte positions would put a row with a non-ASCII name one
  // column off.
  size_t at = line.find(needle);
  EXPECT_NE(at, std::string::npos) << needle << " in " << line;
  return toolcommon::Utf8Width(line.substr(0, at));
}

// A file the board received (the caller uploaded it), one it sent of a name with CSV and JSON
// specials and a non-ASCII glyph, and an error entry.
class FormatTest : public ::testing::Test {
 protected:
  // Values not set here are the builder's defaults, so the error record still has upFlag 1. Byte
  // 0x81 is u with diaeresis in code page 437 and is expected back as U+00FC. The nine-digit byte
  // count and the speed 49500 are wider than their headings, which makes those columns grow.
  void SetUp() override {
    TransferRecordBuilder up;
    TransferRecordBuilder down;
    down.upFlag = 0;
    down.path = "D:\\\"Q\",\x81.TXT";
    down.name = "\"Q\",\x81.TXT";
    down.bytes = 123456789;
    down.cps = 49500;
    TransferRecordBuilder error;
    error.errorFlag = 1;
    error.path = "E.ARJ";
    error.name = "E.ARJ";
    error.cps = 0;
    rows_ = Rows({up, down, error});
  }
  std::vector<TransferRow> rows_;
};

TEST_F(FormatTest, TableLinesUpEveryColumn) {
  std::vector<std::string> lines = Lines(pcetrans::FormatTable(rows_));
  // Header, rule and three rows. The assertion guards the indexing below.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0],
            "#  Direction  ErrFlag      Bytes    Cps  Name       Path                Notes");
  EXPECT_EQ(lines[1],
            "-  ---------  -------  ---------  -----  ---------  ------------------  -----");
  EXPECT_EQ(lines[2], "1  download         0       5000   1678  FILE.ZIP   C:\\UPLOAD\\FILE.ZIP");
  // The name is nine characters but ten bytes, and the name column is nine wide. Numbers are set
  // to the right and texts to the left, and a row without notes ends after its path with no
  // trailing blanks.
  EXPECT_EQ(lines[3],
            "2  upload           0  123456789  49500  \"Q\",\u00FC.TXT  D:\\\"Q\",\u00FC.TXT");
  EXPECT_EQ(lines[4], "3  error            1       5000      0  E.ARJ      E.ARJ");
  // The glyph takes two bytes but one column: the path column stays in line.
  EXPECT_EQ(ColumnOf(lines[3], "D:\\"), ColumnOf(lines[0], "Path"));
}

TEST_F(FormatTest, TableShowsNotesInTheirColumn) {
  // An error flag without the up flag is no valid direction, and a length of 200 exceeds the 12
  // characters of a name. Both give a note, and the table joins the two with a semicolon in one
  // column.
  TransferRecordBuilder damaged;
  damaged.upFlag = 0;
  damaged.errorFlag = 1;
  damaged.nameLength = 200;
  std::vector<std::string> lines = Lines(pcetrans::FormatTable(Rows({damaged})));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(ColumnOf(lines[2], "flags up=0 error=1; name length 200 > 12, cut"),
            ColumnOf(lines[0], "Notes"));
  EXPECT_EQ(lines[2].substr(0, 11), "1  invalid ");
}

TEST_F(FormatTest, EmptyTableIsItsHeader) {
  // With no rows, each column is as wide as its heading.
  std::vector<std::string> lines = Lines(pcetrans::FormatTable({}));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "#  Direction  ErrFlag  Bytes  Cps  Name  Path  Notes");
  EXPECT_EQ(lines[1], "-  ---------  -------  -----  ---  ----  ----  -----");
}

TEST_F(FormatTest, CsvQuotesOnlyWhereNeeded) {
  // The quote in the second record's texts is doubled and the whole field is quoted; the backslash
  // needs nothing in CSV. The error record keeps its up flag of 1 although its direction says
  // error.
  EXPECT_EQ(pcetrans::FormatCsv(rows_),
            "record,direction,up_flag,error_flag,bytes,cps,name,path,notes\n"
            "1,download,1,0,5000,1678,FILE.ZIP,C:\\UPLOAD\\FILE.ZIP,\n"
            "2,upload,0,0,123456789,49500,\"\"\"Q\"\",\u00FC.TXT\",\"D:\\\"\"Q\"\",\u00FC.TXT\",\n"
            "3,error,1,1,5000,0,E.ARJ,E.ARJ,\n");
  // The header is written even without records, so a reader of the CSV still finds the columns.
  EXPECT_EQ(pcetrans::FormatCsv({}),
            "record,direction,up_flag,error_flag,bytes,cps,name,path,notes\n");
}

TEST_F(FormatTest, JsonHasOneObjectPerRecord) {
  // Here the backslash is doubled and the quote gets one before it, while the converted letter
  // stays as UTF-8. A record without notes has an empty array, so the key is present in all three.
  EXPECT_EQ(pcetrans::FormatJson(rows_),
            "[\n"
            "  {\"record\": 1, \"direction\": \"download\", \"up_flag\": 1, \"error_flag\": 0, "
            "\"bytes\": 5000, \"cps\": 1678, \"name\": \"FILE.ZIP\", "
            "\"path\": \"C:\\\\UPLOAD\\\\FILE.ZIP\", \"notes\": []},\n"
            "  {\"record\": 2, \"direction\": \"upload\", \"up_flag\": 0, \"error_flag\": 0, "
            "\"bytes\": 123456789, \"cps\": 49500, \"name\": \"\\\"Q\\\",\u00FC.TXT\", "
            "\"path\": \"D:\\\\\\\"Q\\\",\u00FC.TXT\", \"notes\": []},\n"
            "  {\"record\": 3, \"direction\": \"error\", \"up_flag\": 1, \"error_flag\": 1, "
            "\"bytes\": 5000, \"cps\": 0, \"name\": \"E.ARJ\", \"path\": \"E.ARJ\", "
            "\"notes\": []}\n"
            "]\n");
  EXPECT_EQ(pcetrans::FormatJson({}), "[]\n");
}

TEST(JsonNotesTest, NotesAreAnArrayOfStrings) {
  // Two faults in one record must come out as two strings, the cut path before the byte count,
  // where the table would join them in one text. The closing bracket and brace in the expected
  // text show that nothing follows.
  TransferRecordBuilder damaged;
  damaged.bytes = 0;
  damaged.pathLength = 81;
  std::string json = pcetrans::FormatJson(Rows({damaged}));
  EXPECT_NE(json.find("\"notes\": [\"path length 81 > 80, cut\", \"bytes not positive\"]}"),
            std::string::npos)
      << json;
}

}  // namespace

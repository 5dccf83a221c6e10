// Speeds, report lines and the totals box of real runs: the speed replacement at its
// boundaries in the records and on the screen, averages, counts, and figures that outgrow
// their fields.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "converter_e2e.h"
#include "tests/support/case_name.h"
#include "tests/support/le_fields.h"

namespace {

using case_name::operator<<;

using namespace converter_e2e;

// The Cps field (offset 95, little-endian) of every record.
std::vector<uint16_t> RecordedSpeeds(const std::string& records) {
  std::vector<uint16_t> speeds;
  for (size_t at = 0; at + 102 <= records.size(); at += 102) {
    speeds.push_back(U16At(records, at + 95));
  }
  return speeds;
}

// The speed column of a report line: the six characters before " cps".
std::string ShownSpeed(const ProgramRun& run, int row) {
  std::string text = run.screen.RowText(row);
  size_t at = text.find(" cps    -    ");
  return at == std::string::npos || at < 6 ? "?" : text.substr(at - 6, 6);
}

// Speeds as read from the log, of every kind: replacement applies to errors and to both
// directions alike.
const std::vector<std::string> kSpeeds = {"9600", "6000", "6001", "32767", "32768", "65535", "0"};
const char* const kCodes[] = {"z", "Z", "L", "z", "Z", "L", "z"};

std::string SpeedLog() {
  std::vector<std::string> lines;
  for (size_t i = 0; i < kSpeeds.size(); ++i)
    lines.push_back(LogLine(kCodes[i], "100", "19200", kSpeeds[i], "C:\\UP\\F.ZIP"));
  return CrLfLines(lines);
}

struct SpeedCase {
  const char* name;
  std::vector<std::string> speedArgs;
  std::vector<uint16_t> recorded;
};

class SpeedReplacementTest : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(SpeedReplacementTest, RecordsAndReportShowTheReplacedSpeed) {
  const SpeedCase& c = GetParam();
  std::vector<std::string> args = {"1", "z", "Z"};
  args.insert(args.end(), c.speedArgs.begin(), c.speedArgs.end());
  Converted r = Convert(SpeedLog(), args);
  ASSERT_EQ(r.run.exitLevel, 0) << r.run.err;
  EXPECT_EQ(RecordedSpeeds(r.records), c.recorded);
  for (size_t i = 0; i < c.recorded.size(); ++i) {
    std::string figure = std::to_string(c.recorded[i]);
    EXPECT_EQ(ShownSpeed(r.run, 5 + static_cast<int>(i)),
              std::string(6 - figure.size(), ' ') + figure)
        << "line " << i + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, SpeedReplacementTest,
    ::testing::Values(
        // 65535 is capped at 49500 before any replacement.
        SpeedCase{"NoSettings", {}, {9600, 6000, 6001, 32767, 32768, 49500, 0}},
        SpeedCase{"HelpExample", {"6000", "3000"}, {3000, 6000, 3000, 3000, 3000, 3000, 0}},
        SpeedCase{"LimitWithoutReplacement", {"6000"}, {9600, 6000, 6001, 32767, 32768, 49500, 0}},
        SpeedCase{"ReplacementAboveTheLimit",
                  {"3000", "6000"},
                  {9600, 6000, 6001, 32767, 32768, 49500, 0}},
        SpeedCase{"ReplacementEqualToTheLimit",
                  {"6000", "6000"},
                  {6000, 6000, 6000, 6000, 6000, 6000, 0}},
        SpeedCase{"NotNumbers", {"fast", "slow"}, {0, 0, 0, 0, 0, 0, 0}},
        SpeedCase{"TopOfTheSignedRange", {"32767", "100"}, {9600, 6000, 6001, 32767, 100, 100, 0}},
        // 49499 keeps its low 16 bits: -16037, below any replacement of 0 or more.
        SpeedCase{
            "LimitAboveTheSignedRange", {"49499", "7"}, {9600, 6000, 6001, 32767, 32768, 49500, 0}},
        // 65535 keeps its low 16 bits: -1, and no replacement of 0 or more is applied.
        SpeedCase{"LimitOf65535", {"65535", "0"}, {9600, 6000, 6001, 32767, 32768, 49500, 0}},
        SpeedCase{"Hexadecimal", {"$1770", "$bb8"}, {3000, 6000, 3000, 3000, 3000, 3000, 0}},
        // Arguments 6 to 9 play no part.
        SpeedCase{"LaterArgumentsIgnored",
                  {"6000", "3000", "1", "2", "3", "4"},
                  {3000, 6000, 3000, 3000, 3000, 3000, 0}}),
    CaseName());

// The averages count every entry of their direction, zero speeds too, and round down;
// errors count apart and add neither bytes nor speed.
TEST(AverageTest, AveragesPerDirectionRoundDownAndCountZeroSpeeds) {
  std::string log = CrLfLines({
      LogLine("z", "10", "19200", "1000", "C:\\UP\\A"),
      LogLine("z", "20", "19200", "0", "C:\\UP\\B"),
      LogLine("Z", "30", "19200", "1000", "C:\\UP\\C"),
      LogLine("Z", "40", "19200", "1001", "C:\\UP\\D"),
      LogLine("L", "5000", "19200", "9999", "C:\\UP\\E"),
      LogLine("z", "0", "19200", "9999", "C:\\UP\\F"),
  });
  Converted r = Convert(log, {"1", "z", "Z"});
  ASSERT_EQ(r.run.exitLevel, 0) << r.run.err;
  EXPECT_EQ(r.run.screen.RowText(10), converter_e2e::kTopFrame);
  EXPECT_EQ(r.run.screen.RowText(11),
            "| Total bytes D/L:         30 Total files D/L:     2 Average cps D/L :    500 |");
  EXPECT_EQ(r.run.screen.RowText(12),
            "| Total bytes U/L:         70 Total files U/L:     2 Average cps U/L :   1000 |");
  EXPECT_EQ(r.run.screen.RowText(13),
            "| Total of bytes :        100 Errors/no good :     1 GSZ/DSZ/SUPER ZMODEM/ETC |");
  EXPECT_EQ(r.run.screen.RowText(14), converter_e2e::kBottomFrame);
}

// The box of a run with one entry of each kind, and of a run with errors only.
TEST(TotalsBoxTest, OneOfEachKindAndErrorsOnly) {
  std::string log = CrLfLines({
      LogLine("z", "600", "19200", "120", "C:\\UP\\file.zip"),
      LogLine("Z", "399", "19200", "60", "C:\\DL\\B"),
      LogLine("L", "5000", "19200", "900", "C:\\UP\\C"),
  });
  Converted r = Convert(log, {"1", "z", "Z"});
  ASSERT_EQ(r.run.exitLevel, 0) << r.run.err;
  EXPECT_EQ(r.run.screen.RowText(5),
            Screen("      Download   \x1F        600 bytes    -     120 cps    -    FILE.ZIP"));
  EXPECT_EQ(r.run.screen.RowText(9),
            "| Total bytes D/L:        600 Total files D/L:     1 Average cps D/L :    120 |");
  EXPECT_EQ(r.run.screen.RowText(10),
            "| Total bytes U/L:        399 Total files U/L:     1 Average cps U/L :     60 |");
  EXPECT_EQ(r.run.screen.RowText(11),
            "| Total of bytes :        999 Errors/no good :     1 GSZ/DSZ/SUPER ZMODEM/ETC |");

  std::string errors = CrLfLines({
      LogLine("L", "5000", "19200", "900", "C:\\UP\\C"),
      LogLine("x", "7", "19200", "1", "C:\\UP\\D"),
  });
  r = Convert(errors, {"1", "k", "K"});
  ASSERT_EQ(r.run.exitLevel, 0) << r.run.err;
  EXPECT_EQ(r.records.size(), 204u);
  EXPECT_EQ(r.run.screen.RowText(8),
            "| Total bytes D/L:          0 Total files D/L:     0 Average cps D/L :      0 |");
  EXPECT_EQ(r.run.screen.RowText(9),
            "| Total bytes U/L:          0 Total files U/L:     0 Average cps U/L :      0 |");
  EXPECT_EQ(r.run.screen.RowText(10),
            "| Total of bytes :          0 Errors/no good :     2 KERMIT                   |");
}

// Byte sums are 32-bit: past the top they read negative, and a figure of 11 characters
// pushes its line to 80 columns, so the screen's wrap leaves an empty row after it.
TEST(TotalsBoxWidthTest, ElevenCharacterFiguresWidenTheirLines) {
  std::string log = CrLfLines({
      LogLine("z", "2147483647", "19200", "100", "C:\\UP\\A"),
      LogLine("z", "1", "19200", "200", "C:\\UP\\B"),
      LogLine("Z", "1", "19200", "300", "C:\\UP\\C"),
  });
  Converted r = Convert(log, {"1", "z", "Z"});
  ASSERT_EQ(r.run.exitLevel, 0) << r.run.err;
  const std::vector<std::string> expected = {
      converter_e2e::kTopFrame,
      "| Total bytes D/L: -2147483648 Total files D/L:     2 Average cps D/L :    150 |",
      "",
      "| Total bytes U/L:          1 Total files U/L:     1 Average cps U/L :    300 |",
      "| Total of bytes : -2147483647 Errors/no good :     0 GSZ/DSZ/SUPER ZMODEM/ETC |",
      "",
      converter_e2e::kBottomFrame,
      "",
  };
  std::vector<std::string> rows;
  for (int row = 8; row < 8 + static_cast<int>(expected.size()); ++row)
    rows.push_back(r.run.screen.RowText(row));
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(r.run.screen.cursorRow, 15);
}

// The error count is 16 bits wide: 32768 errors read -32768, which fills its field.
TEST(TotalsBoxWidthTest, ErrorCountWrapsAtSixteenBits) {
  std::vector<std::string> lines(32768, LogLine("L", "1", "19200", "1", "C:\\UP\\E"));
  Converted r = Convert(CrLfLines(lines), {"1", "z", "Z"});
  ASSERT_EQ(r.run.exitLevel, 0) << r.run.err;
  EXPECT_EQ(r.records.size(), 32768u * 102u);
  EXPECT_EQ(r.run.screen.RowText(23),
            "| Total of bytes :          0 Errors/no good :-32768 GSZ/DSZ/SUPER ZMODEM/ETC |");
  EXPECT_EQ(r.run.screen.RowText(24), converter_e2e::kBottomFrame);
}

// The speed column holds one to five digits right-aligned in six; a 12-character name and
// an 8-digit figure make the longest regular line, 73 characters.
TEST(ReportLineTest, SpeedColumnAndLongestRegularLine) {
  std::string log = CrLfLines({
      LogLine("z", "12345678", "19200", "7", "C:\\UP\\abcdefgh.zip"),
      LogLine("Z", "5", "19200", "49500", "C:\\UP\\x1"),
  });
  Converted r = Convert(log, {"1", "z", "Z", "10", "-1"});
  ASSERT_EQ(r.run.exitLevel, 0) << r.run.err;
  EXPECT_EQ(r.run.screen.RowText(5),
            Screen("      Download   \x1F   12345678 bytes    -       7 cps    -    ABCDEFGH.ZIP"));
  // A negative replacement is stored as its 16-bit pattern: 65535, five digits.
  EXPECT_EQ(r.run.screen.RowText(6),
            Screen("      Upload     \x1E          5 bytes    -   65535 cps    -    X1"));
  EXPECT_EQ(RecordedSpeeds(r.records), (std::vector<uint16_t>{7, 65535}));
}

}  // namespace

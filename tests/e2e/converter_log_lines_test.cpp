// The transfer log as the protocol drivers leave it, read by the real program: line ends
// and Ctrl-Z, lines longer than 255 characters, byte figures in their various spellings,
// and the up and down codes; each case checked in the records and the report lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converter_e2e.h"
#include "tests/support/case_name.h"

namespace {

using case_name::operator<<;

using namespace converter_e2e;

// The prefix of a line in the drivers' layout, up to the file specification.
const std::string kPrefix = "z  5000 19200 bps 1678 cps   0 errors     0 1024 ";
const std::string kUpRecord = Record(1, "C:\\UP\\A.ZIP", "A.ZIP", 1678, 5000, 0);
const std::string kErrorRecord = Record(1, "C:\\UP\\A.ZIP", "A.ZIP", 1678, 5000, 1);
const std::string kLine = kPrefix + "C:\\UP\\A.ZIP -1";

struct LineEndCase {
  const char* name;
  std::string log;
  std::string records;
};

class LineEndTest : public ::testing::TestWithParam<LineEndCase> {};

TEST_P(LineEndTest, RecordsFollowTheLinesAsTheLogEndsThem) {
  Converted r = Convert(GetParam().log);
  EXPECT_EQ(r.run.exitLevel, 0) << r.run.err;
  EXPECT_EQ(r.records, GetParam().records);
  EXPECT_FALSE(r.logLeft);
}

INSTANTIATE_TEST_SUITE_P(
    Logs, LineEndTest,
    ::testing::Values(
        // A second LF after CR LF starts the next line, whose first character is then LF:
        // an error entry with the other fields read as usual.
        LineEndCase{"ExtraLineFeedMakesAnError", kLine + "\r\n\n" + kLine + "\r\n",
                    kUpRecord + kErrorRecord},
        // Empty lines, between CRs or CR LFs, are dropped without a record.
        LineEndCase{"EmptyLinesLeaveNoRecord", "\r\n" + kLine + "\r\r\r\n\r\n" + kLine + "\r",
                    kUpRecord + kUpRecord},
        // Ctrl-Z inside a line ends the log there; the line up to it still counts.
        LineEndCase{"CtrlZInsideALine",
                    kLine + "\r\n" + kLine + "\x1A" + "XYZ\r\n" + kLine + "\r\n",
                    kUpRecord + Record(1, "C:\\UP\\A.ZIP", "A.ZIP", 1678, 5000, 0)},
        LineEndCase{"CtrlZCutsTheFileName", kPrefix + "C:\\UP\\A.Z\x1A" + "IP -1\r\n" + kLine,
                    Record(1, "C:\\UP\\A.Z", "A.Z", 1678, 5000, 0)},
        LineEndCase{"CtrlZFirst", "\x1A" + kLine + "\r\n", ""},
        LineEndCase{"CtrlZBetweenLines", kLine + "\r\n\x1A" + kLine + "\r\n", kUpRecord},
        // CR alone ends a line; after a lone LF the rest of the line is not read, a line
        // longer than 255 characters is cut, and a last line without a line end counts.
        LineEndCase{"CarriageReturnsEndLinesTheLastNeedsNone",
                    kPrefix + "C:\\UP\\ONE.ZIP -1\r" + kPrefix + "C:\\UP\\TWO.ZIP -1\n" + kPrefix +
                        "C:\\UP\\SAME.ZIP -1\r\n" + kPrefix + "C:\\UP\\LONG.ZIP -1 " +
                        std::string(250, 'x') + "\r\n" + kPrefix + "C:\\DL\\LAST.ZIP -1",
                    Record(1, "C:\\UP\\ONE.ZIP", "ONE.ZIP", 1678, 5000, 0) +
                        Record(1, "C:\\UP\\TWO.ZIP", "TWO.ZIP", 1678, 5000, 0) +
                        Record(1, "C:\\UP\\LONG.ZIP", "LONG.ZIP", 1678, 5000, 0) +
                        Record(1, "C:\\DL\\LAST.ZIP", "LAST.ZIP", 1678, 5000, 0)},
        // A lone LF is part of the line: the first line's file specification runs on.
        LineEndCase{"LoneLineFeedJoinsLines", kPrefix + "C:\\UP\\A.ZIP\n" + kLine + "\r\n",
                    Record(1, "C:\\UP\\A.ZIP\nz", "A.ZIP\nz", 1678, 5000, 0)}),
    CaseName());

// Only the first 255 characters of a line are parsed: a file specification that reaches
// past them is cut there, and the next line starts after the line end.
TEST(LongLineTest, TheFirst255CharactersDecideTheFileName) {
  ASSERT_EQ(kPrefix.size(), 49u);
  // 49 + 3 + 194 + 1 + 8 = 255: NAME.ZIP ends the line's first 255 characters.
  const std::string directory = "C:\\" + std::string(194, 'D') + "\\";
  const std::string longLine = kPrefix + directory + "NAME.ZIPXYZ -1";
  const std::string spec = directory + "NAME.ZIP";
  for (const char* end : {"\r\n", "\r"}) {
    Converted r = Convert(longLine + end + kLine + "\r\n");
    EXPECT_EQ(r.run.exitLevel, 0) << r.run.err;
    // The path keeps its first 80 characters, the name comes from the whole specification.
    EXPECT_EQ(r.records, Record(1, spec.substr(0, 80), "NAME.ZIP", 1678, 5000, 0) + kUpRecord);
    EXPECT_EQ(r.run.screen.RowText(5),
              Screen("      Download   \x1F       5000 bytes    -    1678 cps    -    NAME.ZIP"));
    EXPECT_EQ(r.run.screen.RowText(6),
              Screen("      Download   \x1F       5000 bytes    -    1678 cps    -    A.ZIP"));
  }
  // One character fewer in the directory: the name's next character gets in.
  const std::string shorter = kPrefix + "C:\\" + std::string(193, 'D') + "\\NAME.ZIPXYZ -1\r\n";
  EXPECT_EQ(Convert(shorter).run.screen.RowText(5),
            Screen("      Download   \x1F       5000 bytes    -    1678 cps    -    NAME.ZIPX"));
}

// Byte figures as the number reading takes them: sign, "$" for hexadecimal, leading zeros,
// the signed 32-bit range; what does not read as a number above 0 is dropped.
TEST(ByteFigureTest, FiguresReadAsNumbersAboveZeroAreRecorded) {
  const struct {
    const char* figure;
    int32_t bytes;      // 0: dropped
    const char* shown;  // what follows the label's mark: its two blanks and the figure
  } cases[] = {
      {"+5000", 5000, "       5000"},
      {"$1388", 5000, "       5000"},
      {"$7fffFFFF", 2147483647, "   2147483647"},
      {"0005000", 5000, "       5000"},
      {"1", 1, "          1"},
      {"12345678", 12345678, "   12345678"},
      {"123456789", 123456789, "   123456789"},
      {"2147483647", 2147483647, "   2147483647"},
      {"2147483648", 0, nullptr},
      {"-0", 0, nullptr},
      {"-1", 0, nullptr},
      {"$", 0, nullptr},
      {"5,000", 0, nullptr},
      {"5000bytes", 0, nullptr},
  };
  for (const auto& c : cases) {
    Converted r = Convert(CrLfLines({LogLine("z", c.figure, "19200", "1678", "C:\\UP\\A.ZIP")}));
    EXPECT_EQ(r.run.exitLevel, 0) << c.figure << ": " << r.run.err;
    if (c.bytes == 0) {
      EXPECT_EQ(r.records, "") << c.figure;
      EXPECT_EQ(r.run.screen.RowText(5), converter_e2e::kTopFrame) << c.figure;
      continue;
    }
    EXPECT_EQ(r.records, Record(1, "C:\\UP\\A.ZIP", "A.ZIP", 1678, c.bytes, 0)) << c.figure;
    EXPECT_EQ(r.run.screen.RowText(5), Screen(std::string("      Download   \x1F") + c.shown +
                                              " bytes    -    1678 cps    -    A.ZIP"))
        << c.figure;
  }
}

// The codes decide the kind by the first character alone, case and all.
TEST(CodeTest, KindsFollowTheCodesExactly) {
  const std::string log = CrLfLines({
      LogLine("h", "100", "19200", "10", "C:\\UP\\LOWER.ZIP"),
      LogLine("H", "200", "19200", "20", "C:\\UP\\UPPER.ZIP"),
      LogLine("x", "300", "19200", "30", "C:\\UP\\OTHER.ZIP"),
  });
  const struct {
    std::vector<std::string> args;
    std::string records;
    const char* labels[3];
    const char* protocol;
  } cases[] = {
      {{"1", "h", "H"},
       Record(1, "C:\\UP\\LOWER.ZIP", "LOWER.ZIP", 10, 100, 0) +
           Record(0, "C:\\UP\\UPPER.ZIP", "UPPER.ZIP", 20, 200, 0) +
           Record(1, "C:\\UP\\OTHER.ZIP", "OTHER.ZIP", 30, 300, 1),
       {"      Download   \x1F", "      Upload     \x1E", "      ERROR!     -"},
       "HYDRACOM/HS-LINK        "},
      // The same code twice: its lines are downloads of the caller.
      {{"1", "h", "h"},
       Record(0, "C:\\UP\\LOWER.ZIP", "LOWER.ZIP", 10, 100, 0) +
           Record(1, "C:\\UP\\UPPER.ZIP", "UPPER.ZIP", 20, 200, 1) +
           Record(1, "C:\\UP\\OTHER.ZIP", "OTHER.ZIP", 30, 300, 1),
       {"      Upload     \x1E", "      ERROR!     -", "      ERROR!     -"},
       "HYDRACOM/HS-LINK        "},
      // Codes of two characters never match a single character.
      {{"1", "hh", "HH"},
       Record(1, "C:\\UP\\LOWER.ZIP", "LOWER.ZIP", 10, 100, 1) +
           Record(1, "C:\\UP\\UPPER.ZIP", "UPPER.ZIP", 20, 200, 1) +
           Record(1, "C:\\UP\\OTHER.ZIP", "OTHER.ZIP", 30, 300, 1),
       {"      ERROR!     -", "      ERROR!     -", "      ERROR!     -"},
       "UNKNOWN PROTOCOL USED!  "},
      {{"1", "x", "h"},
       Record(0, "C:\\UP\\LOWER.ZIP", "LOWER.ZIP", 10, 100, 0) +
           Record(1, "C:\\UP\\UPPER.ZIP", "UPPER.ZIP", 20, 200, 1) +
           Record(1, "C:\\UP\\OTHER.ZIP", "OTHER.ZIP", 30, 300, 0),
       {"      Upload     \x1E", "      ERROR!     -", "      Download   \x1F"},
       "X-MODEM                 "},
  };
  for (const auto& c : cases) {
    Converted r = Convert(log, c.args);
    const std::string codes = c.args[1] + " " + c.args[2];
    EXPECT_EQ(r.run.exitLevel, 0) << codes << ": " << r.run.err;
    EXPECT_EQ(r.records, c.records) << codes;
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(r.run.screen.RowText(5 + i).substr(0, std::string(Screen(c.labels[i])).size()),
                Screen(c.labels[i]))
          << codes << " line " << i + 1;
    }
    std::string protocolRow = r.run.screen.RowText(11);
    EXPECT_EQ(protocolRow.substr(protocolRow.size() - 26), std::string(c.protocol) + " |") << codes;
  }
}

}  // namespace

// The report lines as the sysop sees them in real runs: file names that expand through
// macros, colour codes and escape sequences on their way through the door's output passes
// and the local interpreter, the line end cut behind a long expanded line, CLS@ in a file
// name, and colours that stay set for the output after them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converter_e2e.h"
#include "tests/support/door_run.h"

namespace {

using converter_e2e::Screen;

std::string LogLine(const std::string& code, const std::string& bytes, const std::string& speed,
                    const std::string& name) {
  return converter_e2e::LogLine(code, bytes, "19200", speed, "C:\\UP\\" + name) + "\r\n";
}

// A local run with host files whose sysop name is `sysop`, the drop file asking for ANSI
// or not.
ProgramRun RunWithSysop(TempDir& dir, const std::string& sysop, const std::string& log,
                        bool ansi = false) {
  door_run::MakeNodeFiles(dir, 0,
                          {"--user-name", "JOHN DOE", "--local-logon", "1", "--ansi",
                           ansi ? "1" : "0", "--sysop", sysop});
  dir.Write("DSZ1.LOG", log);
  return RunProgram(dir, {"1", "z", "Z"}, {{"DSZLOG", "DSZ1.LOG"}, {"PCEXPRESS", dir.path()}});
}

// The report line's last piece is "1678 cps    -    " and the name: with @SYSOP@ as the
// name it expands to 17 characters plus the sysop's name. Its line end is cut to what fits
// in 255 characters: CR LF, CR alone (the next line overwrites the row from column 1), or
// nothing (the next line follows right behind).
TEST(LongExpandedLineTest, LineEndIsCutBehindTheExpandedText) {
  const std::string frame = converter_e2e::kTopFrame;
  const struct {
    size_t expanded;  // length of the last piece after expansion
    std::vector<std::string> rows8to10;
  } cases[] = {
      {253, {std::string(57, 'S'), frame, "| Total bytes D/L:"}},
      {254, {frame, "| Total bytes D/L:", "| Total bytes U/L:"}},
      {255, {std::string(59, 'S') + frame.substr(0, 21), frame.substr(21), "| Total bytes D/L:"}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string sysop(c.expanded - 17, 'S');
    ProgramRun run = RunWithSysop(dir, sysop, LogLine("z", "5000", "1678", "@sysop@"));
    ASSERT_EQ(run.exitLevel, 0) << c.expanded << ": " << run.err;
    // 44 characters of label, figure and padding, then the piece: rows 5 to 7 are full.
    const std::string line = "      Download   \x1F       5000 bytes    -    1678 cps    -    " +
                             std::string(sysop.size(), 'S');
    EXPECT_EQ(run.screen.RowText(5), Screen(line.substr(0, 80))) << c.expanded;
    EXPECT_EQ(run.screen.RowText(6), std::string(80, 'S')) << c.expanded;
    EXPECT_EQ(run.screen.RowText(7), std::string(80, 'S')) << c.expanded;
    for (int i = 0; i < 3; ++i) {
      const std::string row = run.screen.RowText(8 + i);
      EXPECT_EQ(row.substr(0, c.rows8to10[i].size()), c.rows8to10[i])
          << c.expanded << " row " << 8 + i;
    }
    // The record keeps the name as the log gives it.
    EXPECT_EQ(dir.Read("PCETRANS.1").substr(82, 8), "\x07@sysop@");
  }
}

// CLS@ in a file name clears the screen when the piece that holds it is printed: the label
// and byte figure before it leave with the banner, and stdout receives the cleared rows.
TEST(ClearScreenNameTest, ClsInAFileNameClearsBeforeItsPieceIsShown) {
  TempDir dir;
  dir.Write("DSZ1.LOG",
            LogLine("z", "5000", "1678", "@cls@a.zip") + LogLine("Z", "77", "99", "b.zip"));
  ProgramRun run = RunProgram(dir, {"1", "z", "Z"}, {{"DSZLOG", "DSZ1.LOG"}});
  ASSERT_EQ(run.exitLevel, 0) << run.err;
  const std::vector<std::string> after = {
      "1678 cps    -    A.ZIP",
      Screen("      Upload     \x1E         77 bytes    -      99 cps    -    B.ZIP"),
      converter_e2e::kTopFrame,
      "| Total bytes D/L:       5000 Total files D/L:     1 Average cps D/L :   1678 |",
      "| Total bytes U/L:         77 Total files U/L:     1 Average cps U/L :     99 |",
      "| Total of bytes :       5077 Errors/no good :     0 GSZ/DSZ/SUPER ZMODEM/ETC |",
      converter_e2e::kBottomFrame,
  };
  std::vector<std::string> expected = after;
  expected.push_back("");
  EXPECT_EQ(run.screen.RowTexts(8), expected);
  std::vector<std::string> cleared = converter_e2e::Banner();
  cleared.push_back(Screen("      Download   \x1F       5000 bytes    -"));
  EXPECT_EQ(run.out, LinesOf(cleared) + LinesOf(after));
  EXPECT_EQ(dir.Read("PCETRANS.1").substr(82, 11), "\x0A@cls@a.zip");

  // Text before CLS@ in the same name is shown after the clear, with the rest of its piece;
  // the lines before it went to stdout before they were cleared.
  TempDir second;
  second.Write("DSZ1.LOG", LogLine("z", "5000", "1678", "first.zip") +
                               LogLine("z", "5000", "1678", "x@CLS@y.zip"));
  ProgramRun middle = RunProgram(second, {"1", "z", "Z"}, {{"DSZLOG", "DSZ1.LOG"}});
  ASSERT_EQ(middle.exitLevel, 0) << middle.err;
  EXPECT_EQ(middle.screen.RowText(1), "1678 cps    -    XY.ZIP");
  EXPECT_EQ(middle.screen.Text().find("DSZLOG-CONVERTER"), std::string::npos);
  EXPECT_NE(middle.out.find("FIRST.ZIP"), std::string::npos);
}

// With ANSI on, a colour code in a file name colours the rest of the line, and the colour
// stays for what follows: nothing in the report or the box sets it back.
TEST(ColourNameTest, ColourCodeInANameColoursTheNameAndWhatFollows) {
  TempDir dir;
  ProgramRun run = RunWithSysop(dir, "SYSOP", LogLine("z", "5000", "1678", "|12a@x1eb.z"), true);
  ASSERT_EQ(run.exitLevel, 0) << run.err;
  EXPECT_EQ(run.screen.RowText(5),
            Screen("      Download   \x1F       5000 bytes    -    1678 cps    -    AB.Z"));
  // Light grey up to the name, light red for "A", yellow on blue from "B" on.
  EXPECT_EQ(run.screen.Attrs(5, 1, 65), AttrRun(0x07, 61) + "0C" + AttrRun(0x1E, 3));
  for (int row = 6; row <= 10; ++row)
    EXPECT_EQ(run.screen.Attrs(row, 1, 79), AttrRun(0x1E, 79)) << "row " << row;
  EXPECT_EQ(run.screen.RowText(6), converter_e2e::kTopFrame);
  EXPECT_EQ(dir.Read("PCETRANS.1").substr(82, 12), "\x0B|12a@x1eb.z");
}

// The report line of a 5000-byte download at 1678 cps, up to its file name (61 cells).
const std::string kBeforeName =
    "      Download   \xE2\x96\xBC       5000 bytes    -    1678 cps    -    ";
constexpr int kNameColumn = 62;

// A drop file and node configuration for node 0: a local call, ANSI as asked.
void MakeHostFiles(const TempDir& dir, bool ansi) {
  door_run::MakeNodeFiles(dir, 0, {"--local-logon", "1", "--ansi", ansi ? "1" : "0"});
}

ProgramRun RunWithNames(TempDir& dir, const std::vector<std::string>& names) {
  return door_run::RunDoor(dir, {}, names);
}

// The attributes of columns from..to of a row, all equal to `attr`.
void ExpectAttrs(const ProgramRun& run, int row, int from, int to, const std::string& attr,
                 const std::string& what) {
  for (int column = from; column <= to; ++column)
    ASSERT_EQ(run.screen.Attrs(row, column, column), attr)
        << what << " at " << column << "," << row;
}

// With an ANSI caller the codes colour the name, and the colour stays for the next line's
// label and for the totals box; without ANSI the codes are taken out and nothing changes.
TEST(ReportLineColoursRun, CodesInFileNamesColourTheNameAndWhatFollows) {
  for (bool ansi : {true, false}) {
    TempDir dir;
    MakeHostFiles(dir, ansi);
    ProgramRun run = RunWithNames(dir, {"@X4Fred", "|03cyan"});
    ASSERT_EQ(run.exitLevel, 0) << run.err;
    EXPECT_EQ(run.screen.RowText(5), kBeforeName + "RED");
    EXPECT_EQ(run.screen.RowText(6), kBeforeName + "CYAN");
    EXPECT_EQ(run.screen.RowText(7).substr(0, 3), ".--");
    std::string red = ansi ? "4F" : "07", cyan = ansi ? "03" : "07";
    ExpectAttrs(run, 5, 1, kNameColumn - 1, "07", "first label");
    ExpectAttrs(run, 5, kNameColumn, kNameColumn + 2, red, "RED");
    ExpectAttrs(run, 6, 1, kNameColumn - 1, red, "second label");
    ExpectAttrs(run, 6, kNameColumn, kNameColumn + 3, cyan, "CYAN");
    for (int row = 7; row <= 11; ++row) ExpectAttrs(run, row, 1, 79, cyan, "totals");
    ExpectAttrs(run, 12, 1, 80, "07", "below");
    // The log's own text is recorded, codes and small letters as read.
    EXPECT_NE(dir.Read("PCETRANS.1").find("@X4Fred"), std::string::npos);
  }
}

// The name is shown in capitals before the passes see it: a small "x" still makes an @X
// code, and an escape sequence's small command letter becomes another command.
TEST(ReportLineColoursRun, CapitalsComeBeforeTheColourPasses) {
  TempDir dir;
  MakeHostFiles(dir, true);
  ProgramRun run = RunWithNames(dir, {"@x1fblue", "\x1b[1mbold", "|12a|5", "@x0Ab@x0"});
  ASSERT_EQ(run.exitLevel, 0) << run.err;
  EXPECT_EQ(run.screen.RowText(5), kBeforeName + "BLUE");
  ExpectAttrs(run, 5, kNameColumn, kNameColumn + 3, "1F", "BLUE");
  // ESC [1M is no command of the local interpreter: shown as text, colour unchanged.
  EXPECT_EQ(run.screen.RowText(6), kBeforeName + "[1MBOLD");
  ExpectAttrs(run, 6, 1, kNameColumn + 6, "1F", "[1MBOLD");
  // A code cut short by the end of the name stays text.
  EXPECT_EQ(run.screen.RowText(7), kBeforeName + "A|5");
  ExpectAttrs(run, 7, kNameColumn, kNameColumn + 2, "0C", "A|5");
  EXPECT_EQ(run.screen.RowText(8), kBeforeName + "B@X0");
  ExpectAttrs(run, 8, kNameColumn, kNameColumn + 3, "0A", "B@X0");
}

// Escape sequences in a file name work on the local screen whether the caller has ANSI or
// not: the interpreter always runs.
TEST(ReportLineColoursRun, SequencesInFileNamesMoveAndClearTheLocalScreen) {
  const struct {
    const char* name;
    std::vector<std::string> rows;  // from row 1; the totals box follows
  } cases[] = {
      {"\x1b[2Jx.zip", {"X.ZIP"}},
      {"\x0cy.zip", {"Y.ZIP"}},
  };
  for (bool ansi : {true, false}) {
    for (const auto& c : cases) {
      TempDir dir;
      MakeHostFiles(dir, ansi);
      ProgramRun run = RunWithNames(dir, {c.name});
      ASSERT_EQ(run.exitLevel, 0) << run.err;
      EXPECT_EQ(run.screen.RowText(1), c.rows[0]) << c.name + 1;
      EXPECT_EQ(run.screen.RowText(2).substr(0, 3), ".--") << c.name + 1;
      EXPECT_EQ(run.screen.RowText(6).substr(0, 3), "`--") << c.name + 1;
      EXPECT_EQ(run.screen.RowText(7), "") << c.name + 1;
    }
  }
  const struct {
    const char* name;
    std::string row5;
  } inLine[] = {
      {"\x1b[1Kz", std::string(61, ' ') + "Z"},  // clears the line up to the name
      {"\x1bxy", kBeforeName + "XY"},            // ESC X shows the X
      {"\x1b[;;Hq", kBeforeName + "[;;HQ"},      // two semicolons end as text
      {"\x1b[5zq", kBeforeName + "[5ZQ"},        // an unknown command is shown
      {"\x1b[3Dabc", std::string(kBeforeName, 0, kBeforeName.size() - 3) + "ABC"},
      {"ab\x1b[2Ccd", kBeforeName + "AB  CD"},
  };
  for (const auto& c : inLine) {
    TempDir dir;
    MakeHostFiles(dir, false);
    ProgramRun run = RunWithNames(dir, {c.name});
    ASSERT_EQ(run.exitLevel, 0) << run.err;
    EXPECT_EQ(run.screen.RowText(5), c.row5) << c.name + 1;
    EXPECT_EQ(run.screen.RowText(6).substr(0, 3), ".--") << c.name + 1;
  }
}

// A background colour in force when the report scrolls the screen: the rows that line
// feeds bring in are black behind the text, in the foreground colour of the moment.
TEST(ReportLineColoursRun, RowsScrolledInByLineFeedsAreBlackBehindTheText) {
  TempDir dir;
  MakeHostFiles(dir, true);
  ProgramRun run = RunWithNames(dir, std::vector<std::string>(30, "@X4Ered"));
  ASSERT_EQ(run.exitLevel, 0) << run.err;
  // 4 banner rows, 30 report rows and 5 rows of totals, 15 rows scrolled off: rows 1 to
  // 10 were the screen's own rows 16 to 25, rows 11 to 19 came in by scrolling.
  for (int row = 1; row <= 19; ++row) {
    EXPECT_EQ(run.screen.RowText(row), kBeforeName + "RED") << row;
    ExpectAttrs(run, row, 1, kNameColumn + 2, "4E", "report");
    ExpectAttrs(run, row, kNameColumn + 3, 80, row <= 10 ? "07" : "0E", "blanks behind");
  }
  for (int row = 20; row <= 24; ++row) {
    ExpectAttrs(run, row, 1, 79, "4E", "totals");
    ExpectAttrs(run, row, 80, 80, "0E", "totals");
  }
  EXPECT_EQ(run.screen.RowText(25), "");
  ExpectAttrs(run, 25, 1, 80, "0E", "last row");
}

}  // namespace

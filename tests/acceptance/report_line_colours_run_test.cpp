// Real runs whose transfer log names files with colour codes and escape sequences: the
// report line shows them through the door's colour passes and the local interpreter, and
// what they set stays in force for the output after them.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "host_file_command.h"
#include "tests/support/program_run.h"

namespace {

// The report line of a 5000-byte download at 1678 cps, up to its file name (61 cells).
const std::string kBeforeName =
    "      Download   \xE2\x96\xBC       5000 bytes    -    1678 cps    -    ";
constexpr int kNameColumn = 62;

// A drop file and node configuration for node 0: a local call, ANSI as asked.
void MakeHostFiles(const TempDir& dir, bool ansi) {
  std::string out, err;
  ASSERT_EQ(
      vxhost::RunVxhost({"node", dir.path(), "0", "--local-logon", "1", "--ansi", ansi ? "1" : "0"},
                        &out, &err),
      0)
      << err;
}

ProgramRun RunWithNames(TempDir& dir, const std::vector<std::string>& names) {
  std::string log;
  for (const std::string& name : names)
    log += "z  5000 19200 bps 1678 cps   0 errors     0 1024 C:\\UP\\" + name + " -1\r\n";
  dir.Write("DSZ.LOG", log);
  return RunProgram(dir, {"1", "z", "Z", "6000", "3000"},
                    {{"DSZLOG", "DSZ.LOG"}, {"PCEXPRESS", dir.path()}});
}

// The attribute of a cell (1-based) as two hex digits.
std::string AttrAt(const ProgramRun& run, int column, int row) {
  return run.screen.attrs[row - 1].substr((column - 1) * 2, 2);
}

// The attributes of columns from..to of a row, all equal to `attr`.
void ExpectAttrs(const ProgramRun& run, int row, int from, int to, const std::string& attr,
                 const std::string& what) {
  for (int column = from; column <= to; ++column)
    ASSERT_EQ(AttrAt(run, column, row), attr) << what << " at " << column << "," << row;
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

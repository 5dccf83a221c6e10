// The print operations as the sysop sees them in real runs: file names that expand through
// macros and colour codes, the line end cut behind a long expanded report line, CLS@ in a
// file name, and colours that stay set for the lines after them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/converter_e2e.h"
#include "tests/e2e/host_files_support.h"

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
  door_e2e::MakeNodeFiles(dir, 0,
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
  std::vector<std::string> rows;
  for (int row = 1; row <= 8; ++row) rows.push_back(run.screen.RowText(row));
  std::vector<std::string> expected = after;
  expected.push_back("");
  EXPECT_EQ(rows, expected);
  std::vector<std::string> cleared = converter_e2e::Banner();
  cleared.push_back(Screen("      Download   \x1F       5000 bytes    -"));
  EXPECT_EQ(run.out, converter_e2e::StdoutOf(cleared) + converter_e2e::StdoutOf(after));
  EXPECT_EQ(dir.Read("PCETRANS.1").substr(82, 11), "\x0A@cls@a.zip");
}

// With ANSI on, a colour code in a file name colours the rest of the line, and the colour
// stays for what follows: nothing in the report or the box sets it back.
TEST(ColourNameTest, ColourCodeInANameColoursTheNameAndWhatFollows) {
  TempDir dir;
  ProgramRun run = RunWithSysop(dir, "SYSOP", LogLine("z", "5000", "1678", "|12a@x1eb.z"), true);
  ASSERT_EQ(run.exitLevel, 0) << run.err;
  EXPECT_EQ(run.screen.RowText(5),
            Screen("      Download   \x1F       5000 bytes    -    1678 cps    -    AB.Z"));
  auto cells = [](const char* attr, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += attr;
    return text;
  };
  // Light grey up to the name, light red for "A", yellow on blue from "B" on.
  EXPECT_EQ(run.screen.attrs[4].substr(0, 2 * 65), cells("07", 61) + "0C" + cells("1E", 3));
  for (int row = 6; row <= 10; ++row)
    EXPECT_EQ(run.screen.attrs[row - 1].substr(0, 2 * 79), cells("1E", 79)) << "row " << row;
  EXPECT_EQ(run.screen.RowText(6), converter_e2e::kTopFrame);
  EXPECT_EQ(dir.Read("PCETRANS.1").substr(82, 12), "\x0B|12a@x1eb.z");
}

}  // namespace

// The built program run in a real terminal (a tmux pane): what the pane shows after the
// run equals the simulated PC's final screen (its dump), colours included; the help
// screen's header box has its frame in dark grey and its texts in bright white.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "terminal_fixture.h"
#include "tests/e2e/converter_e2e.h"
#include "tests/support/case_name.h"
#include "tests/support/program_run.h"

namespace {

using case_name::operator<<;

struct TerminalRun {
  int exitLevel = -1;
  PaneScreen pane;
  std::vector<std::string> shown;     // the pane's lines, wrapped ones joined
  std::vector<std::string> scrolled;  // the same with the scroll-back above them
  DumpedScreen dump;
  bool dumped = false;
};

// A terminal's size, columns by lines.
struct TerminalSize {
  const char* name;
  int columns;
  int rows;
};

constexpr TerminalSize kFullSize = {"80x25", 80, 25};

std::string Quoted(const std::string& text) {
  return "'" + text + "'";
}

// The title the pane's shell sets after the program ended.
const char kEnded[] = "vx-program-ended";

// Runs the program in `dir` inside a fresh pane of `size` with exactly these arguments and
// environment variables (plus PATH, TERM, the screen dump and the clock), waits at most
// 20 s for it to end (the test fails when it does not) and reads the pane back.
TerminalRun RunInTerminal(const TempDir& dir, const std::vector<std::string>& args,
                          const std::map<std::string, std::string>& env,
                          const TerminalSize& size = kFullSize) {
  std::string command = "cd " + Quoted(dir.path()) +
                        " && env -i PATH=" + Quoted(std::getenv("PATH")) +
                        " TERM=xterm PCSIM_SCREEN=" + Quoted(dir.path() + "/screen.txt") +
                        " PCSIM_CLOCK='1996-03-02 09:05:07'";
  for (const auto& [name, value] : env) command += " " + name + "=" + Quoted(value);
  command += " " + Quoted(DefaultProgram());
  for (const std::string& arg : args) command += " " + Quoted(arg);
  command += "; echo $? > exit; " + SetTitleCommand(kEnded) + "; sleep 30";

  TerminalRun run;
  TmuxSession tmux(command, size.columns, size.rows);
  EXPECT_TRUE(tmux.Started());
  if (!tmux.Started()) return run;
  ::testing::AssertionResult ended = tmux.WaitForTitle(kEnded, 20000);
  EXPECT_TRUE(ended) << "the program did not end within 20 s";
  if (!ended) return run;
  run.exitLevel = std::atoi(dir.Read("exit").c_str());
  run.pane = tmux.Capture();
  run.shown = tmux.PaneLines(false);
  run.scrolled = tmux.PaneLines(true);
  run.dumped = run.dump.Read(dir.path() + "/screen.txt");
  return run;
}

// The pane against the dump. When the last row of the screen was in use, the terminal
// scrolled one line at the end so that its prompt comes below the screen: the pane then
// shows rows 2 to 25 on its lines 1 to 24.
void ExpectPaneShowsDump(const TerminalRun& run) {
  ASSERT_TRUE(run.dumped);
  bool lastRowUsed = run.dump.rows[24].find_first_not_of(' ') != std::string::npos;
  int first = lastRowUsed ? 2 : 1;
  std::vector<std::string> glyphs;
  std::vector<std::vector<int>> attrs;
  for (int row = first; row <= 25; ++row) {
    glyphs.push_back(run.dump.rows[row - 1]);
    std::vector<int> line;
    for (int column = 1; column <= 80; ++column) line.push_back(run.dump.Attr(column, row));
    attrs.push_back(line);
  }
  std::vector<std::string> differences =
      ScreenDifferences(run.pane, 1, glyphs, attrs, 26 - first, Compare::BlanksByBg);
  std::string report;
  for (const std::string& line : differences) report += line + "\n";
  EXPECT_TRUE(differences.empty()) << report;
}

// The lines that hold text, without trailing blanks.
std::vector<std::string> TextOnly(const std::vector<std::string>& lines) {
  std::vector<std::string> text;
  for (std::string line : lines) {
    line.erase(line.find_last_not_of(' ') + 1);
    if (!line.empty()) text.push_back(line);
  }
  return text;
}

// Three lines of a transfer on node 1 with the help's arguments.
TerminalRun RunTransfer(TempDir& dir, const TerminalSize& size) {
  using converter_e2e::CrLfLines;
  using converter_e2e::LogLine;
  dir.Write("DSZ1.LOG", CrLfLines({LogLine("h", "5000", "19200", "1678", "C:\\UP\\A.ZIP"),
                                   LogLine("H", "80000", "28800", "3200", "C:\\DL\\B.ARJ"),
                                   LogLine("h", "120000", "28800", "9000", "C:\\UP\\C.LZH")}));
  return RunInTerminal(dir, {"1", "h", "H", "6000", "3000"},
                       {{"DSZLOG", "DSZ1.LOG"}, {"PCEXPRESS", dir.path()}}, size);
}

TEST(ProgramInTerminal, HelpScreenWithItsHeaderBox) {
  SKIP_WITHOUT_TMUX();
  TempDir dir;
  TerminalRun run = RunInTerminal(dir, {}, {{"DSZLOG", "DSZ1.LOG"}, {"PCEXPRESS", dir.path()}});
  ASSERT_EQ(run.exitLevel, 255);
  ExpectPaneShowsDump(run);

  const PaneScreen& pane = run.pane;
  EXPECT_EQ(pane.RowText(3).find("│ VORTALIX v1.60      March 2, 1996"), 0u);
  const int dark = 0x08, bright = 0x0F;
  // The frame in dark grey.
  for (int column : {1, 2, 37, 44, 78, 79}) EXPECT_EQ(PcAttrOf(pane.At(column, 2)), dark) << column;
  for (int column : {1, 2, 39, 42, 78, 79}) EXPECT_EQ(PcAttrOf(pane.At(column, 4)), dark) << column;
  EXPECT_EQ(pane.At(1, 2).ch, "┌");
  EXPECT_EQ(pane.At(79, 2).ch, "┐");
  EXPECT_EQ(pane.At(1, 3).ch, "│");
  EXPECT_EQ(PcAttrOf(pane.At(1, 3)), dark);
  EXPECT_EQ(PcAttrOf(pane.At(79, 3)), dark);
  EXPECT_EQ(pane.At(1, 4).ch, "└");
  EXPECT_EQ(pane.At(79, 4).ch, "┘");
  // The underscores, the funnel, the title and the credit in bright white.
  for (int column = 38; column <= 43; ++column) {
    EXPECT_EQ(pane.At(column, 1).ch, "_");
    EXPECT_EQ(PcAttrOf(pane.At(column, 1)), bright) << column;
  }
  EXPECT_EQ(pane.At(38, 2).ch, "\\");
  EXPECT_EQ(PcAttrOf(pane.At(38, 2)), bright);
  EXPECT_EQ(pane.At(43, 2).ch, "/");
  EXPECT_EQ(pane.At(39, 3).ch, "\\");
  EXPECT_EQ(pane.At(42, 3).ch, "/");
  EXPECT_EQ(PcAttrOf(pane.At(42, 3)), bright);
  EXPECT_EQ(pane.At(40, 4).ch, "\\");
  EXPECT_EQ(pane.At(41, 4).ch, "/");
  EXPECT_EQ(PcAttrOf(pane.At(41, 4)), bright);
  for (int column = 3; column <= 35; ++column) EXPECT_EQ(PcAttrOf(pane.At(column, 3)), bright);
  for (int column = 46; column <= 77; ++column) EXPECT_EQ(PcAttrOf(pane.At(column, 3)), bright);
}

TEST(ProgramInTerminal, NormalRunShowsTheSimulatedScreen) {
  SKIP_WITHOUT_TMUX();
  TempDir dir;
  TerminalRun run = RunTransfer(dir, kFullSize);
  ASSERT_EQ(run.exitLevel, 0);
  ExpectPaneShowsDump(run);
  bool banner = false;
  for (int line = 1; line <= 25; ++line)
    banner = banner || run.pane.RowText(line).find("DSZLOG-CONVERTER") != std::string::npos;
  EXPECT_TRUE(banner);
}

// A terminal of 80x25 shows the screen live; a smaller one gets the plain lines, which
// neither cut the screen's top off nor lose a line, and which wrap where it is narrow.
class TerminalSizes : public ::testing::TestWithParam<TerminalSize> {};

TEST_P(TerminalSizes, AStartFailureShowsWithItsBanner) {
  SKIP_WITHOUT_TMUX();
  TempDir dir;
  TerminalRun run = RunInTerminal(dir, {"1", "h", "H"}, {{"PCEXPRESS", dir.path()}}, GetParam());
  ASSERT_EQ(run.exitLevel, 254);
  ASSERT_TRUE(run.dumped);
  const std::vector<std::string> screen = TextOnly(run.dump.rows);
  ASSERT_EQ(screen.size(), 5u);
  EXPECT_EQ(screen[0].find(".-----"), 0u);
  EXPECT_NE(screen[4].find("DSZLOG is NOT set!"), std::string::npos);
  EXPECT_EQ(TextOnly(run.shown), screen);
}

TEST_P(TerminalSizes, TheWholeReportStaysAfterTheExit) {
  SKIP_WITHOUT_TMUX();
  TempDir dir;
  TerminalRun run = RunTransfer(dir, GetParam());
  ASSERT_EQ(run.exitLevel, 0);
  ASSERT_TRUE(run.dumped);
  const std::vector<std::string> screen = TextOnly(run.dump.rows);
  ASSERT_GT(screen.size(), 10u);
  // Every line once, in order, in the terminal and its scroll-back.
  EXPECT_EQ(TextOnly(run.scrolled), screen);
  // The last lines stay on the terminal, with nothing after them.
  const std::vector<std::string> shown = TextOnly(run.shown);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), screen.back());
  // Where the lines do not wrap, all of them fit, the banner's top line included.
  if (GetParam().columns >= 80) {
    EXPECT_EQ(shown, screen);
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, TerminalSizes,
                         ::testing::Values(kFullSize, TerminalSize{"80x24", 80, 24},
                                           TerminalSize{"60x15", 60, 15}),
                         CaseName());

}  // namespace

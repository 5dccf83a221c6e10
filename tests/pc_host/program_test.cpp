// A program on the simulated PC, run as a user runs it: command line, environment, exit
// level, screen dump, the lines it leaves on standard output, faults.
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "pc/faults.h"
#include "program_run.h"

namespace {

ProgramRun Probe(const TempDir& dir, const std::vector<std::string>& commands,
                 const std::map<std::string, std::string>& env = {}) {
  return RunProgram(dir, commands, env, PC_HOST_PROBE);
}

TEST(ProgramTest, CommandLineEnvironmentAndExitLevel) {
  TempDir dir;
  const ProgramRun run =
      Probe(dir, {"arg:0", "arg:2", "env:VX_NAME", "env:vx_name", "env:VX_NONE", "exit:42"},
            {{"VX_NAME", "Value \\ with spaces"}});
  EXPECT_EQ(run.exitLevel, 42);
  char real[PATH_MAX];
  ASSERT_NE(realpath(PC_HOST_PROBE, real), nullptr);
  EXPECT_EQ(run.screen.RowText(1), real);
  EXPECT_EQ(run.screen.RowText(2), "arg:2");
  EXPECT_EQ(run.screen.RowText(3), "Value \\ with spaces");
  EXPECT_EQ(run.screen.RowText(4), "");
  EXPECT_EQ(run.screen.RowText(5), "");
}

TEST(ProgramTest, ReturningFromTheProgramExitsWithLevelZero) {
  TempDir dir;
  EXPECT_EQ(Probe(dir, {"text:bye"}).exitLevel, 0);
}

TEST(ProgramTest, TheDumpHoldsTextAttributesAndCursor) {
  TempDir dir;
  const ProgramRun run = Probe(dir, {"attr:1E", "text:\\xC9\\xCD\\xBB\\x1e\\x1f\\xfe\\x00\\x01",
                                     "attr:07", "text:\\r\\n\\n   x"});
  const ScreenDump& screen = run.screen;
  ASSERT_EQ(screen.rows.size(), 25u);
  ASSERT_EQ(screen.attrs.size(), 25u);
  EXPECT_EQ(screen.rows[0], "╔═╗▲▼■ ☺" + std::string(72, ' '));
  std::string attrs;
  for (int column = 1; column <= 80; ++column) attrs += column <= 8 ? "1E" : "07";
  EXPECT_EQ(screen.attrs[0], attrs);
  std::string plain;
  for (int column = 1; column <= 80; ++column) plain += "07";
  EXPECT_EQ(screen.attrs[24], plain);
  EXPECT_EQ(screen.RowText(3), "   x");
  EXPECT_EQ(screen.cursorColumn, 5);
  EXPECT_EQ(screen.cursorRow, 3);
  const std::string dump = dir.Read(".pcsim-screen");
  EXPECT_EQ(TextLines(dump).size(), 51u);
  EXPECT_EQ(TextLines(dump).back(), "5 3");
}

TEST(ProgramTest, WithoutATerminalEachRowIsOneLineWhenItLeavesTheScreen) {
  TempDir dir;
  const ProgramRun run = Probe(dir, {"text:first  \\r\\n\\r\\nthird\\xfe", "clear",
                                     "text:after clear\\r\\n", "lines:30", "text:last ", "exit:0"});
  std::vector<std::string> expected = {"first", "", "third■", "after clear"};
  for (int i = 1; i <= 30; ++i) expected.push_back("line " + std::to_string(i));
  expected.push_back("last");
  EXPECT_EQ(TextLines(run.out), expected);
  EXPECT_EQ(run.out.back(), '\n');
}

// Clears that follow one another without a scroll write a whole screen each, more in all
// than the output holds at once: every line comes out, in order.
TEST(ProgramTest, ScreensClearedOneAfterAnotherAllComeOut) {
  TempDir dir;
  constexpr int kScreens = 40;
  std::vector<std::string> commands;
  std::vector<std::string> expected;
  for (int screen = 0; screen < kScreens; ++screen) {
    // All but the last cell, which would scroll, in texts of 250.
    const char letter = static_cast<char>('a' + screen % 26);
    for (int cells = 80 * 25 - 1; cells > 0; cells -= 250)
      commands.push_back("text:" + std::string(cells < 250 ? cells : 250, letter));
    commands.push_back("clear");
    for (int row = 0; row < 24; ++row) expected.push_back(std::string(80, letter));
    expected.push_back(std::string(79, letter));
  }
  const ProgramRun run = Probe(dir, commands);
  EXPECT_EQ(TextLines(run.out), expected);
}

TEST(ProgramTest, AVideoModeSetWritesTheScreenOutAndTheBlankTailStaysOut) {
  TempDir dir;
  const ProgramRun run =
      Probe(dir, {"text:one\\r\\n\\r\\n", "mode:3", "text:\\r\\n\\r\\ntwo\\r\\n"});
  EXPECT_EQ(TextLines(run.out), (std::vector<std::string>{"one", "", "", "two"}));
}

TEST(ProgramTest, ABlankScreenWritesNothing) {
  TempDir dir;
  EXPECT_EQ(Probe(dir, {"clear", "text:\\r\\n"}).out, "");
}

TEST(ProgramTest, NoRawControlByteReachesTheOutput) {
  TempDir dir;
  std::string all;
  for (int ch = 1; ch < 32; ++ch)
    if (ch != 7 && ch != 8 && ch != 10 && ch != 13) {
      char text[8];
      std::snprintf(text, sizeof text, "\\x%02x", ch);
      all += text;
    }
  const ProgramRun run = Probe(dir, {"text:" + all + "\\x7f\\xff"});
  ASSERT_FALSE(run.out.empty());
  for (size_t i = 0; i + 1 < run.out.size(); ++i)
    EXPECT_FALSE(static_cast<unsigned char>(run.out[i]) < 0x20) << "byte " << i;
  EXPECT_EQ(run.out, "☺☻♥♦♣♠○♂♀♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼⌂\u00A0\n");
}

TEST(ProgramTest, TheClockStartsAtPcsimClockAndRunsOn) {
  TempDir dir;
  const ProgramRun run = Probe(dir, {"time", "delay:1500", "time"},
                               {{"PCSIM_CLOCK", "2000-02-28 23:59:59"}, {"PCSIM_TIME", "virtual"}});
  EXPECT_EQ(run.screen.RowText(1), "2000-02-28 23:59:59.00 1");
  EXPECT_EQ(run.screen.RowText(2), "2000-02-29 00:00:00.50 2");
}

TEST(ProgramTest, VirtualTimeDoesNotSleep) {
  TempDir dir;
  const ProgramRun run = RunProgram(dir, {"delay:60000", "delay:60000", "exit:3"},
                                    {{"PCSIM_TIME", "virtual"}}, PC_HOST_PROBE, 5);
  EXPECT_EQ(run.exitLevel, 3);
}

struct FaultCase {
  const char* kind;
  PcFault fault;
};

TEST(ProgramTest, FaultsReachTheHandlerByKind) {
  const FaultCase cases[] = {{"div", PcFault::DivisionByZero},
                             {"segv", PcFault::BadPointer},
                             {"stack", PcFault::StackOverflow}};
  for (const FaultCase& c : cases) {
    TempDir dir;
    const ProgramRun run = Probe(dir, {std::string("fault:") + c.kind});
    const int number = static_cast<int>(c.fault);
    EXPECT_EQ(run.exitLevel, 100 + number) << c.kind;
    EXPECT_EQ(run.screen.RowText(1), "fault " + std::to_string(number)) << c.kind;
  }
}

}  // namespace

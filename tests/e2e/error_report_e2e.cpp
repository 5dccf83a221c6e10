// The run-time error report in real runs: real faults, shown after the host files are
// written back, ending with level 0; line by line with the program at a path of known
// length, so that the report's own blanks can be seen; and halts that show none.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/door_run.h"

namespace {

using namespace door_run;

// Screen rows of printed lines: a line wraps after 80 columns, and one that fills the last
// column leaves the cursor on the next row before its line end moves it once more.
std::string Rows(const std::vector<std::string>& lines) {
  std::string screen;
  for (const std::string& line : lines) {
    std::vector<std::string> rows;
    size_t chars = 0;
    std::string row;
    for (size_t i = 0; i < line.size(); ++i) {
      row += line[i];
      bool last = i + 1 == line.size() || (static_cast<unsigned char>(line[i + 1]) & 0xC0) != 0x80;
      if (last && ++chars % 80 == 0) {
        rows.push_back(row);
        row.clear();
      }
    }
    if (!row.empty() || chars == 0 || chars % 80 == 0) rows.push_back(row);
    for (std::string& r : rows) {
      r.erase(r.find_last_not_of(' ') + 1);
      screen += r + "\n";
    }
  }
  return screen;
}

std::string Report(const std::string& program, const std::string& errorLine) {
  return Rows({
      "",
      "  VEZIrU has intercepted a run-time error!",
      "",
      "  Exception: Your computer has attempted to execute an invalid",
      "  instruction due to an error in one of your programs,",
      "  namely: " + program,
      "",
      "  This is NOT a VEZIrU error, but VEZIrU is reporting the error so",
      "  you will know what program caused the error and so you can take",
      "  appropriate steps to prevent this same error from occuring again.",
      "",
      "  Please write down the information below and contact the publisher",
      "  of " + program + " so they may correct the problem. ",
      "  It might also be a good idea to write down WHEN this error occures,",
      "  it may be valuable information for the programmer.",
      "",
      "  " + Repeat(kLine, 7) + "[ ERROR INFORMATION ]" + Repeat(kLine, 37),
      errorLine,
      "  " + Repeat(kLine, 65),
  });
}

// A copy of the program in `dir` whose full path is `length` characters long; "" when the
// directory's own path leaves no room for a name.
std::string CopyOfProgramWithPathLength(const TempDir& dir, size_t length) {
  const std::string prefix = dir.path() + "/vx";
  if (prefix.size() >= length) return "";
  const std::string path = prefix + std::string(length - prefix.size(), 'x');
  std::ifstream in(DefaultProgram(), std::ios::binary);
  std::ofstream out(path, std::ios::binary);
  out << in.rdbuf();
  out.close();
  if (!in || !out || chmod(path.c_str(), 0755) != 0) return "";
  return path;
}

ProgramRun RunFault(TempDir& dir, const std::vector<std::string>& args) {
  return RunProgram(dir, args, {{"PCEXPRESS", dir.path()}}, DOOR_FAULT_PROGRAM);
}

// A reported run-time error is a failed run: its number is the exit level.
TEST(ErrorReportE2e, DivisionByZeroIsReportedAfterTheWriteBackAndEndsWithLevel200) {
  TempDir dir;
  MakeNodeFiles(dir, 0, kLocalCaller);
  Vxhost({"drop", dir.path() + "/PCEDOOR.DA0", "--size", "1000"});
  ProgramRun run = RunFault(dir, {"divide", "", "-L"});  // LocalLogon lies past the end
  EXPECT_EQ(run.exitLevel, 200) << run.out << run.err;
  EXPECT_EQ(run.screen.Text(), Report(DOOR_FAULT_PROGRAM, "  FATAL ERROR: Division by zero"));
  EXPECT_EQ(run.out.find("Run-time error"), std::string::npos);
  EXPECT_EQ(dir.Read("PCEDOOR.DA0").size(), 1704u) << "written back";
}

TEST(ErrorReportE2e, WithoutAFaultThereIsNoReport) {
  TempDir dir;
  ProgramRun run = RunFault(dir, {"none", ""});
  EXPECT_EQ(run.exitLevel, 0);
  EXPECT_EQ(run.screen.Text(), "");
}

// The report sets light grey on black before it clears the screen, with ANSI only; the
// local screen follows an escape sequence in printed text either way.
TEST(ErrorReportE2e, AnAnsiCallerGetsTheReportInLightGreyOnBlack) {
  TempDir dir;
  MakeNodeFiles(dir, 0, {"--local-logon", "1", "--ansi", "1"});
  const std::string kColourText = "\x1b[1;37;44mwhite on blue";
  ProgramRun run = RunFault(dir, {"print", kColourText});
  ASSERT_EQ(run.exitLevel, 0);
  EXPECT_EQ(run.screen.attrs[0].substr(0, 2), "1F");
  run = RunFault(dir, {"print+divide", kColourText});
  ASSERT_EQ(run.exitLevel, 200);
  EXPECT_EQ(run.screen.RowText(2), "  VEZIrU has intercepted a run-time error!");
  EXPECT_EQ(run.screen.attrs[1], Repeat("07", 80));
  run = RunFault(dir, {"print+divide", kColourText, "-A"});
  ASSERT_EQ(run.exitLevel, 200);
  EXPECT_EQ(run.screen.attrs[1], Repeat("1F", 80)) << "without ANSI no colour is set";
}

// The converter's record file on a full disk: the write of the first record fails.
TEST(ErrorReportE2e, ARecordFileOnAFullDiskIsADiskWriteError) {
  TempDir dir;
  MakeNodeFiles(dir, 0, kLocalCaller);
  ASSERT_EQ(symlink("/dev/full", (dir.path() + "/PCETRANS.1").c_str()), 0);
  ProgramRun run = RunDoor(dir, {});
  EXPECT_EQ(run.exitLevel, 101) << run.out << run.err;
  std::string screen = run.screen.Text();
  EXPECT_EQ(screen.substr(screen.size() -
                          Report(DefaultProgram(), "  I/O ERROR: Disk write error").size()),
            Report(DefaultProgram(), "  I/O ERROR: Disk write error"));
  EXPECT_TRUE(dir.Exists("DSZ.LOG")) << "the run did not complete";
}

// The report line of a file named @CONFNAME@ reads the caller's conference; conference 5
// lies beyond the two records of CONFER.CFG.
TEST(ErrorReportE2e, AConferenceBeyondTheEndOfConferCfgIsReadPastEof) {
  TempDir dir;
  MakeNodeFiles(dir, 0, {"--local-logon", "1", "--conference", "5"});
  Vxhost({"confer", dir.path() + "/CONFER.CFG", "--name", "MAIN"});
  Vxhost({"confer", dir.path() + "/CONFER.CFG", "--name", "SECOND"});
  ProgramRun run = RunDoor(dir, {}, {"@CONFNAME@.Z"});
  EXPECT_EQ(run.exitLevel, 100) << run.out << run.err;
  std::string expected =
      Report(DefaultProgram(), "  I/O ERROR: Disk read error, read past eof on Typed File");
  std::string screen = run.screen.Text();
  ASSERT_GE(screen.size(), expected.size());
  EXPECT_EQ(screen.substr(screen.size() - expected.size()), expected);
  EXPECT_TRUE(dir.Exists("DSZ.LOG"));

  Vxhost({"drop", dir.path() + "/PCEDOOR.DA0", "--conference", "2"});
  run = RunDoor(dir, {}, {"@CONFNAME@.Z"});
  EXPECT_EQ(run.exitLevel, 0);
  EXPECT_NE(run.screen.RowText(5).find("SECOND.Z"), std::string::npos) << run.screen.Text();
  EXPECT_FALSE(dir.Exists("DSZ.LOG"));
}

// A normal halt, however it ends (the door kit's argument error, the converter's start
// failure), shows no report and keeps its exit level.
TEST(ErrorReportE2e, NormalHaltsKeepTheirLevelsWithoutAReport) {
  TempDir dir;
  ProgramRun run = RunFault(dir, {"none", "", "x"});
  EXPECT_EQ(run.exitLevel, 2);
  EXPECT_EQ(run.screen.Text().find("intercepted"), std::string::npos);
  ProgramRun badSwitch = RunDoor(dir, {"x"});
  EXPECT_EQ(badSwitch.exitLevel, 2);
  EXPECT_EQ(badSwitch.out.find("intercepted"), std::string::npos);
  ProgramRun noLog = RunProgram(dir, DoorArguments({}), {{"DSZLOG", "MISSING.LOG"}});
  EXPECT_EQ(noLog.exitLevel, 253);
  EXPECT_EQ(noLog.out.find("intercepted"), std::string::npos);
}

// "  of ", a path of 41 characters and " so they may correct the problem. " fill the 80
// columns exactly, its last blank included: the cursor wraps to the next row and the line
// end moves it once more, so an empty row follows. Without that blank the line would end
// in column 79 and no empty row would follow.
TEST(ErrorReportE2e, AShortBoardStatisticsFileGivesTheFullReportAndLevel100) {
  TempDir dir;
  const std::string program = CopyOfProgramWithPathLength(dir, 41);
  if (program.empty()) GTEST_SKIP() << "no room for a 41-character program path";
  MakeNodeFiles(dir, 0, {"--local-logon", "1"});
  dir.Write("BBS.DAT", std::string(20, '\0'));  // shorter than its 131-byte record
  ProgramRun run = RunDoor(dir, {}, {"@TODAYCALLS@"}, {}, program);
  EXPECT_EQ(run.exitLevel, 100) << run.out << run.err;
  EXPECT_EQ(run.screen.Text(),
            Report(program, "  I/O ERROR: Disk read error, read past eof on Typed File"));
  EXPECT_EQ(run.screen.cursorRow, 22) << "an empty line after the lower rule";
  EXPECT_EQ(run.screen.cursorColumn, 1);
  EXPECT_EQ(run.out.find("Run-time error"), std::string::npos) << "the error was cleared";
  EXPECT_NE(run.out.find("DSZLOG-CONVERTER"), std::string::npos) << "the banner came first";
  EXPECT_TRUE(dir.Exists("DSZ.LOG")) << "the run did not complete";
}

}  // namespace

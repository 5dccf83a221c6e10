// The run-time error report in a real run, line by line as the local screen shows it, with
// the program at a path of known length so that the report's own blanks can be seen.
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "door_run_support.h"

namespace {

using namespace door_run;

const std::string kLine = "\xE2\x94\x80";  // code page 437 C4h, "─", as the screen shows it

std::string Repeat(const std::string& text, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

// A copy of the program in `dir` whose full path is `length` characters long; "" when the
// directory's own path leaves no room for a name.
std::string CopyOfProgramWithPathLength(const TempDir& dir, size_t length) {
  const std::string prefix = dir.path() + "/vx";
  if (VortalixPath().empty() || prefix.size() >= length) return "";
  const std::string path = prefix + std::string(length - prefix.size(), 'x');
  std::ifstream in(VortalixPath(), std::ios::binary);
  std::ofstream out(path, std::ios::binary);
  out << in.rdbuf();
  out.close();
  if (!in || !out || chmod(path.c_str(), 0755) != 0) return "";
  return path;
}

// "  of ", a path of 41 characters and " so they may correct the problem. " fill the 80
// columns exactly, its last blank included: the cursor wraps to the next row and the line
// end moves it once more, so an empty row follows. Without that blank the line would end
// in column 79 and no empty row would follow.
TEST(ErrorReportRun, AShortBoardStatisticsFileGivesTheFullReportAndLevel100) {
  TempDir dir;
  const std::string program = CopyOfProgramWithPathLength(dir, 41);
  if (program.empty()) GTEST_SKIP() << "no room for a 41-character program path";
  MakeNodeFiles(dir, 0, {"--local-logon", "1"});
  dir.Write("BBS.DAT", std::string(20, '\0'));  // shorter than its 131-byte record
  ProgramRun run = RunDoor(dir, {}, {"@TODAYCALLS@"}, {}, program);
  EXPECT_EQ(run.exitLevel, 100) << run.out << run.err;
  const std::string expected =
      "\n"
      "  VEZIrU has intercepted a run-time error!\n"
      "\n"
      "  Exception: Your computer has attempted to execute an invalid\n"
      "  instruction due to an error in one of your programs,\n"
      "  namely: " +
      program +
      "\n"
      "\n"
      "  This is NOT a VEZIrU error, but VEZIrU is reporting the error so\n"
      "  you will know what program caused the error and so you can take\n"
      "  appropriate steps to prevent this same error from occuring again.\n"
      "\n"
      "  Please write down the information below and contact the publisher\n"
      "  of " +
      program +
      " so they may correct the problem.\n"
      "\n"
      "  It might also be a good idea to write down WHEN this error occures,\n"
      "  it may be valuable information for the programmer.\n"
      "\n"
      "  " +
      Repeat(kLine, 7) + "[ ERROR INFORMATION ]" + Repeat(kLine, 37) +
      "\n"
      "  I/O ERROR: Disk read error, read past eof on Typed File\n"
      "  " +
      Repeat(kLine, 65) + "\n";
  EXPECT_EQ(ScreenText(run), expected);
  EXPECT_EQ(run.screen.cursorRow, 22) << "an empty line after the lower rule";
  EXPECT_EQ(run.screen.cursorColumn, 1);
  EXPECT_EQ(run.out.find("Run-time error"), std::string::npos) << "the error was cleared";
  EXPECT_NE(run.out.find("DSZLOG-CONVERTER"), std::string::npos) << "the banner came first";
  EXPECT_TRUE(dir.Exists("DSZ.LOG")) << "the run did not complete";
}

// A normal halt, however it ends, shows no report and keeps its exit level.
TEST(ErrorReportRun, HaltsWithALevelShowNoReport) {
  TempDir dir;
  EXPECT_EQ(RunDoor(dir, {"x"}).exitLevel, 2);
  ProgramRun noLog = RunProgram(dir, DoorArguments({}), {{"DSZLOG", "MISSING.LOG"}});
  EXPECT_EQ(noLog.exitLevel, 253);
  EXPECT_EQ(noLog.out.find("intercepted"), std::string::npos);
}

}  // namespace

// The host's per-node files where only Linux can make the fault: a drop file that is a FIFO
// or a device, files that another program holds locked (a record lock, flock(1)), and a
// write-back cut short by a file-size limit, which stands for a full disk. The catalogue
// (catalogue.json) holds every other run of the host files; DOSBox has no FIFOs, devices,
// locks of a second program or full disks, and the catalogue lays out plain files only.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/door_run.h"

namespace {

using namespace door_run;

const char kReportLine[] =
    "      Download   \xE2\x96\xBC       5000 bytes    -    1678 cps    -    FILE.ZIP";

TEST(HostFilesE2e, ADropFileThatIsNoFileCountsAsMissing) {
  TempDir dir;
  MakeNodeFiles(dir, 0, kRemoteCaller);
  MakeNodeFiles(dir, 1, kRemoteCaller);
  std::remove((dir.path() + "/PCEDOOR.DA0").c_str());
  std::remove((dir.path() + "/EXPRESS.CF1").c_str());
  ASSERT_EQ(mkfifo((dir.path() + "/PCEDOOR.DA0").c_str(), 0644), 0);
  ASSERT_EQ(symlink("/dev/zero", (dir.path() + "/EXPRESS.CF1").c_str()), 0);
  for (const char* node : {"-N0", "-N1"}) {
    SCOPED_TRACE(node);
    ProgramRun run = RunDoor(dir, {node});
    EXPECT_EQ(run.exitLevel, 0) << run.out << run.err;
    EXPECT_EQ(run.screen.RowText(5), kReportLine);
  }
  struct stat info;
  ASSERT_EQ(lstat((dir.path() + "/PCEDOOR.DA0").c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST(HostFilesE2e, AFileAnotherProgramHoldsIsTreatedAsAbsentSilently) {
  TempDir dir;
  MakeNodeFiles(dir, 0, kRemoteCaller);
  std::string drop = dir.Read("PCEDOOR.DA0");
  {
    HeldFile held(dir.path() + "/PCEDOOR.DA0", F_RDLCK);
    ASSERT_TRUE(held.held());
    ProgramRun run = RunDoor(dir, {});
    EXPECT_EQ(run.exitLevel, 0) << "local, not 99";
    EXPECT_EQ(run.screen.RowText(5), kReportLine);
    EXPECT_EQ(run.err, "");
  }
  EXPECT_EQ(dir.Read("PCEDOOR.DA0"), drop);
}

TEST(HostFilesE2e, AFileHeldWithTheFlockCommandIsTreatedAsAbsent) {
  if (std::system("command -v flock >/dev/null 2>&1") != 0) GTEST_SKIP() << "no flock(1)";
  TempDir dir;
  MakeNodeFiles(dir, 0, kRemoteCaller);
  dir.Write("DSZ.LOG", LogLine("FILE.ZIP"));
  std::vector<std::string> args = {"-x", "EXPRESS.CF0", DefaultProgram()};
  for (const std::string& arg : DoorArguments({})) args.push_back(arg);
  ProgramRun run =
      RunProgram(dir, args, {{"DSZLOG", "DSZ.LOG"}, {"PCEXPRESS", dir.path()}}, "/usr/bin/flock");
  EXPECT_EQ(run.exitLevel, 0) << run.out << run.err;
}

TEST(HostFilesE2e, AFailingWriteBackEndsWithTheIoErrorNumber) {
  TempDir dir;
  MakeNodeFiles(dir, 0, kLocalCaller);
  Vxhost({"drop", dir.path() + "/PCEDOOR.DA0", "--size", "500"});
  std::string before = dir.Read("PCEDOOR.DA0");
  dir.Write("DSZ.LOG", LogLine("FILE.ZIP"));
  std::vector<std::string> args = {"-c", "ulimit -f 1 && exec \"$0\" \"$@\"", DefaultProgram()};
  for (const std::string& arg : DoorArguments({"-L"})) args.push_back(arg);
  ProgramRun run =
      RunProgram(dir, args, {{"DSZLOG", "DSZ.LOG"}, {"PCEXPRESS", dir.path()}}, "/bin/sh");
  EXPECT_EQ(run.exitLevel, 101) << run.out << run.err;
  EXPECT_NE(run.out.find("Run-time error 101."), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("intercepted"), std::string::npos);
  EXPECT_EQ(dir.Read("PCEDOOR.DA0"), before);
}

TEST(HostFilesE2e, BbsDatIsReadWhileAnotherProgramReadsIt) {
  if (std::system("command -v flock >/dev/null 2>&1") != 0) GTEST_SKIP() << "no flock(1)";
  TempDir dir;
  MakeNodeFiles(dir, 0, {"--local-logon", "1"});
  Vxhost({"bbsdat", dir.path() + "/BBS.DAT", "--total-calls", "9", "--today-calls", "42"});
  dir.Write("DSZ.LOG", LogLine("@TODAYCALLS@"));
  std::vector<std::string> args = {"-s", "BBS.DAT", DefaultProgram()};
  for (const std::string& arg : DoorArguments({})) args.push_back(arg);
  ProgramRun run =
      RunProgram(dir, args, {{"DSZLOG", "DSZ.LOG"}, {"PCEXPRESS", dir.path()}}, "/usr/bin/flock");
  ASSERT_EQ(run.exitLevel, 0) << run.out << run.err;
  EXPECT_EQ(ShownNames(run), std::vector<std::string>{"42"});
}

}  // namespace

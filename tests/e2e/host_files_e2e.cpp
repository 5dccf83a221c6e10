// The host's per-node files in real runs: local or remote, short and locked files, the
// write-back at exit with and without time tracking.
#include <cstdlib>

#include "host_files_support.h"

namespace {

using namespace door_e2e;

const char kReportLine[] =
    "      Download   \xE2\x96\xBC       5000 bytes    -    1678 cps    -    FILE.ZIP";

TEST(HostFilesE2e, WithoutHostFilesTheRunIsLocalAndNothingIsWritten) {
  TempDir dir;
  ProgramRun run = RunDoor(dir, {});
  EXPECT_EQ(run.exitLevel, 0) << run.out << run.err;
  EXPECT_EQ(run.screen.RowText(5), kReportLine);
  EXPECT_FALSE(dir.Exists("PCEDOOR.DA0"));
  EXPECT_FALSE(dir.Exists("EXPRESS.CF0"));
}

TEST(HostFilesE2e, PcexpressUnsetLooksInTheCurrentDirectory) {
  TempDir dir;
  MakeNodeFiles(dir, 0, kRemoteCaller);
  dir.Write("DSZ.LOG", LogLine("FILE.ZIP"));
  ProgramRun run = RunProgram(dir, Arguments({}), {{"DSZLOG", "DSZ.LOG"}});
  EXPECT_EQ(run.exitLevel, 202);
}

TEST(HostFilesE2e, LocalLogonMakesTheRunLocalAndBothFilesAreWrittenBackUnchanged) {
  TempDir dir;
  MakeNodeFiles(dir, 0, kLocalCaller);
  std::string drop = dir.Read("PCEDOOR.DA0"), config = dir.Read("EXPRESS.CF0");
  ProgramRun run = RunDoor(dir, {});
  EXPECT_EQ(run.exitLevel, 0);
  EXPECT_EQ(run.screen.RowText(5), kReportLine);
  EXPECT_EQ(dir.Read("PCEDOOR.DA0"), drop);
  EXPECT_EQ(dir.Read("EXPRESS.CF0"), config);
}

// The simulated PC has no UART at COM1's address here: the open fails with 8906.
TEST(HostFilesE2e, ACallerOnLineEndsWhenNoUartAnswersAtThePort) {
  TempDir dir;
  MakeNodeFiles(dir, 0, kRemoteCaller);
  ProgramRun run = RunDoor(dir, {});
  EXPECT_EQ(run.exitLevel, 202);
  EXPECT_EQ(Screen(run), "\nFailed to open port...\nError code: 202\n");
  EXPECT_TRUE(dir.Exists("DSZ.LOG"));
  EXPECT_FALSE(dir.Exists("PCETRANS.1"));
  EXPECT_EQ(TimeLeftOf(dir.Read("PCEDOOR.DA0")), 60);
}

// A port number outside COM1..COM8 names no port: it fails as a port without a UART does.
TEST(HostFilesE2e, AComPortOutsideOneToEightCannotBeOpened) {
  for (const char* port : {"0", "9", "255"}) {
    TempDir dir;
    MakeNodeFiles(dir, 0, kRemoteCaller);
    Vxhost({"drop", dir.path() + "/PCEDOOR.DA0", "--com-port", port});
    ProgramRun run = RunDoor(dir, {});
    EXPECT_EQ(run.exitLevel, 202) << port;
    EXPECT_EQ(Screen(run), "\nFailed to open port...\nError code: 202\n") << port;
  }
}

TEST(HostFilesE2e, OneMissingFileIsEnoughForALocalRun) {
  for (const char* missing : {"PCEDOOR.DA0", "EXPRESS.CF0"}) {
    TempDir dir;
    MakeNodeFiles(dir, 0, kRemoteCaller);
    std::remove((dir.path() + "/" + missing).c_str());
    ProgramRun run = RunDoor(dir, {});
    EXPECT_EQ(run.exitLevel, 0) << missing;
    EXPECT_FALSE(dir.Exists(missing));
  }
}

TEST(HostFilesE2e, AShortDropFileIsReadAsFarAsItGoesAndWrittenBackWhole) {
  TempDir dir;
  MakeNodeFiles(dir, 0, kLocalCaller);
  // 1320 bytes: ComPort, TimeLeft and AnsiCaller are there, LocalLogon (1383) is not and
  // reads 0.
  Vxhost({"drop", dir.path() + "/PCEDOOR.DA0", "--com-port", "1", "--size", "1320"});
  std::string before = dir.Read("PCEDOOR.DA0");
  ProgramRun run = RunDoor(dir, {});
  EXPECT_EQ(run.exitLevel, 202) << "LocalLogon past the end reads as 0: remote";
  std::string after = dir.Read("PCEDOOR.DA0");
  ASSERT_EQ(after.size(), 1704u);
  EXPECT_EQ(after.substr(0, 1320), before);
  EXPECT_EQ(after.substr(1320), std::string(1704 - 1320, '\0'));

  Vxhost({"drop", dir.path() + "/PCEDOOR.DA0", "--size", "1320"});
  EXPECT_EQ(RunDoor(dir, {"-L"}).exitLevel, 0);
  EXPECT_EQ(dir.Read("PCEDOOR.DA0").size(), 1704u);
}

TEST(HostFilesE2e, NodeSwitchReadsThatNodesFiles) {
  TempDir dir;
  MakeNodeFiles(dir, 7, kRemoteCaller);
  EXPECT_EQ(RunDoor(dir, {}).exitLevel, 0) << "node 0 has no files";
  EXPECT_EQ(RunDoor(dir, {"-N7"}).exitLevel, 202) << "node 7 has a caller on line";
  EXPECT_EQ(RunDoor(dir, {"-n7", "-l"}).exitLevel, 0);
  EXPECT_EQ(RunDoor(dir, {"-N:7"}).exitLevel, 2);
}

TEST(HostFilesE2e, AFileAnotherProgramHoldsIsTreatedAsAbsentSilently) {
  TempDir dir;
  MakeNodeFiles(dir, 0, kRemoteCaller);
  std::string drop = dir.Read("PCEDOOR.DA0");
  {
    HeldFile held(dir.path() + "/PCEDOOR.DA0", F_RDLCK);
    ASSERT_TRUE(held.held());
    ProgramRun run = RunDoor(dir, {});
    EXPECT_EQ(run.exitLevel, 0) << "local, not 202";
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
  std::vector<std::string> args = {"-x", "EXPRESS.CF0", VX_PROGRAM};
  for (const std::string& arg : Arguments({})) args.push_back(arg);
  ProgramRun run =
      RunProgram(dir, args, {{"DSZLOG", "DSZ.LOG"}, {"PCEXPRESS", dir.path()}}, "/usr/bin/flock");
  EXPECT_EQ(run.exitLevel, 0) << run.out << run.err;
}

// Each BEL of a file name sounds the local speaker for a quarter of a second; in virtual
// time twelve of them move the clock three seconds on, from 09:05:59 into the next minute.
std::map<std::string, std::string> MinuteBoundary(const char* clock = "1996-03-02 09:05:59") {
  return {{"PCSIM_TIME", "virtual"}, {"PCSIM_CLOCK", clock}};
}
const std::string kBells(12, '\a');

TEST(HostFilesE2e, WriteBackStoresTheTimeLeftUnlessTimeIsNotTracked) {
  TempDir dir;
  MakeNodeFiles(dir, 0, kLocalCaller);
  std::string config = dir.Read("EXPRESS.CF0");
  std::string drop = dir.Read("PCEDOOR.DA0");
  ASSERT_EQ(RunDoor(dir, {}, kBells, MinuteBoundary()).exitLevel, 0);
  std::string after = dir.Read("PCEDOOR.DA0");
  EXPECT_EQ(TimeLeftOf(after), 59);
  EXPECT_EQ(after.substr(0, 1317) + after.substr(1319), drop.substr(0, 1317) + drop.substr(1319));
  EXPECT_EQ(dir.Read("EXPRESS.CF0"), config);

  ASSERT_EQ(RunDoor(dir, {"-T"}, kBells, MinuteBoundary()).exitLevel, 0);
  EXPECT_EQ(TimeLeftOf(dir.Read("PCEDOOR.DA0")), 59);
  ASSERT_EQ(RunDoor(dir, {"/t"}, kBells, MinuteBoundary()).exitLevel, 0);
  EXPECT_EQ(TimeLeftOf(dir.Read("PCEDOOR.DA0")), 59);
  ASSERT_EQ(RunDoor(dir, {}, kBells, MinuteBoundary()).exitLevel, 0);
  EXPECT_EQ(TimeLeftOf(dir.Read("PCEDOOR.DA0")), 58);
}

TEST(HostFilesE2e, ARunAcrossMidnightCountsOnlyTheMinutesItTook) {
  TempDir dir;
  MakeNodeFiles(dir, 0, kLocalCaller);
  ASSERT_EQ(RunDoor(dir, {}, kBells, MinuteBoundary("1996-03-02 23:59:59")).exitLevel, 0);
  EXPECT_EQ(TimeLeftOf(dir.Read("PCEDOOR.DA0")), 59);
}

// A write-back that fails ends with the run time's own message and the I/O error number;
// the file keeps whole records only. A file-size limit of 512 bytes stands for a full disk.
TEST(HostFilesE2e, AFailingWriteBackEndsWithTheIoErrorNumber) {
  TempDir dir;
  MakeNodeFiles(dir, 0, kLocalCaller);
  Vxhost({"drop", dir.path() + "/PCEDOOR.DA0", "--size", "500"});
  std::string before = dir.Read("PCEDOOR.DA0");
  dir.Write("DSZ.LOG", LogLine("FILE.ZIP"));
  std::vector<std::string> args = {"-c", "ulimit -f 1 && exec \"$0\" \"$@\"", VX_PROGRAM};
  for (const std::string& arg : Arguments({"-L"})) args.push_back(arg);
  ProgramRun run =
      RunProgram(dir, args, {{"DSZLOG", "DSZ.LOG"}, {"PCEXPRESS", dir.path()}}, "/bin/sh");
  EXPECT_EQ(run.exitLevel, 101) << run.out << run.err;
  EXPECT_NE(run.out.find("Run-time error 101."), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("intercepted"), std::string::npos);
  EXPECT_EQ(dir.Read("PCEDOOR.DA0"), before);
}

}  // namespace

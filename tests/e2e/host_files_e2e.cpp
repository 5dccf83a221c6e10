// The host's per-node files in real runs: where they are looked for, local or remote,
// short, read-only and locked files, the board's colour texts, and the write-back at exit
// with and without time tracking, byte for byte and before a run-time error report.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "tests/support/door_run.h"
#include "tests/support/le_fields.h"

namespace {

using namespace door_run;

std::string RandomBytes(size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(count, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random() & 0xFF);
  return bytes;
}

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

// PCEXPRESS names the BBS directory with or without its closing separator; unset, the
// host files are looked for in the current directory.
TEST(HostFilesE2e, PcexpressNamesTheDirectoryOfTheHostFiles) {
  for (const char* end : {"", "\\", "/"}) {
    TempDir dir;
    MakeNodeFiles(dir, 0, {"--local-logon", "1", "--user-name", "FOUND"});
    ProgramRun run = RunDoor(dir, {}, {"@USERNAME@"}, {{"PCEXPRESS", dir.path() + end}});
    ASSERT_EQ(run.exitLevel, 0) << run.out;
    EXPECT_EQ(ShownNames(run), std::vector<std::string>{"FOUND"}) << end;
  }
  TempDir dir;
  MakeNodeFiles(dir, 0, kRemoteCaller);
  dir.Write("DSZ.LOG", LogLine("FILE.ZIP"));
  ProgramRun run = RunProgram(dir, DoorArguments({}), {{"DSZLOG", "DSZ.LOG"}});
  EXPECT_EQ(run.exitLevel, 99) << "a caller on line, nothing on COM1's line: no carrier";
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

// The simulated PC's COM1 has nothing on its line: the port opens, but without carrier.
TEST(HostFilesE2e, ACallerOnLineEndsWithoutCarrierWhenNothingIsOnTheLine) {
  TempDir dir;
  MakeNodeFiles(dir, 0, kRemoteCaller);
  ProgramRun run = RunDoor(dir, {});
  EXPECT_EQ(run.exitLevel, 99);
  EXPECT_EQ(run.screen.Text(), "\nNo carrier...\nError code: 99\n");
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
    EXPECT_EQ(run.screen.Text(), "\nFailed to open port...\nError code: 202\n") << port;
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

// A host file's path longer than DOS's 79 characters names no file: the file is missing,
// not the one that the path's first 79 characters name. Here the drop file and the node
// configuration each take 80, and the host files of a caller on line under their names cut
// by one character are left alone.
TEST(HostFilesE2e, AHostFilePathOver79CharactersIsAMissingFile) {
  TempDir dir;
  const size_t bbsLength = 68;  // with "\" and "PCETRANS.1" the record file's path is 79
  if (dir.path().size() + 2 > bbsLength) GTEST_SKIP() << "temporary directory too long";
  const std::string sub(bbsLength - dir.path().size() - 1, 'B');
  const std::string bbs = dir.path() + "/" + sub;
  dir.Write(sub + "/keep", "");
  std::vector<std::string> args = {"node", bbs, "0"};
  args.insert(args.end(), kRemoteCaller.begin(), kRemoteCaller.end());
  Vxhost(args);
  for (const char* name : {"PCEDOOR.DA", "EXPRESS.CF"}) {
    const std::string path = bbs + "/" + name;
    ASSERT_EQ(std::rename((path + "0").c_str(), path.c_str()), 0) << name;
  }
  const std::string drop = dir.Read(sub + "/PCEDOOR.DA");
  ProgramRun run = RunDoor(dir, {}, {"FILE.ZIP"}, {{"PCEXPRESS", bbs}});
  EXPECT_EQ(run.exitLevel, 0) << run.out << run.err;
  EXPECT_EQ(run.screen.RowText(5), kReportLine);
  EXPECT_EQ(dir.Read(sub + "/PCEDOOR.DA"), drop);
  EXPECT_TRUE(dir.Exists(sub + "/PCETRANS.1"));
}

// A drop file that is a FIFO (or a device) is no file: the run goes on as without one,
// without waiting for a writer, and leaves it as it is.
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

TEST(HostFilesE2e, AShortDropFileIsReadAsFarAsItGoesAndWrittenBackWhole) {
  TempDir dir;
  MakeNodeFiles(dir, 0, kLocalCaller);
  // 1320 bytes: ComPort, TimeLeft and AnsiCaller are there, LocalLogon (1383) is not and
  // reads 0.
  Vxhost({"drop", dir.path() + "/PCEDOOR.DA0", "--com-port", "1", "--size", "1320"});
  std::string before = dir.Read("PCEDOOR.DA0");
  ProgramRun run = RunDoor(dir, {});
  EXPECT_EQ(run.exitLevel, 99) << "LocalLogon past the end reads as 0: remote";
  std::string after = dir.Read("PCEDOOR.DA0");
  ASSERT_EQ(after.size(), 1704u);
  EXPECT_EQ(after.substr(0, 1320), before);
  EXPECT_EQ(after.substr(1320), std::string(1704 - 1320, '\0'));

  Vxhost({"drop", dir.path() + "/PCEDOOR.DA0", "--size", "1320"});
  EXPECT_EQ(RunDoor(dir, {"-L"}).exitLevel, 0);
  EXPECT_EQ(dir.Read("PCEDOOR.DA0").size(), 1704u);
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

TEST(HostFilesE2e, WriteBackStoresTheTimeLeftUnlessTimeIsNotTracked) {
  TempDir dir;
  MakeNodeFiles(dir, 0, kLocalCaller);
  std::string config = dir.Read("EXPRESS.CF0");
  std::string drop = dir.Read("PCEDOOR.DA0");
  ASSERT_EQ(RunDoor(dir, {}, {kBells}, IntoTheNextMinute()).exitLevel, 0);
  std::string after = dir.Read("PCEDOOR.DA0");
  EXPECT_EQ(TimeLeftOf(after), 59);
  EXPECT_EQ(after.substr(0, 1317) + after.substr(1319), drop.substr(0, 1317) + drop.substr(1319));
  EXPECT_EQ(dir.Read("EXPRESS.CF0"), config);

  ASSERT_EQ(RunDoor(dir, {"-T"}, {kBells}, IntoTheNextMinute()).exitLevel, 0);
  EXPECT_EQ(TimeLeftOf(dir.Read("PCEDOOR.DA0")), 59);
  ASSERT_EQ(RunDoor(dir, {"/t"}, {kBells}, IntoTheNextMinute()).exitLevel, 0);
  EXPECT_EQ(TimeLeftOf(dir.Read("PCEDOOR.DA0")), 59);
  ASSERT_EQ(RunDoor(dir, {}, {kBells}, IntoTheNextMinute()).exitLevel, 0);
  EXPECT_EQ(TimeLeftOf(dir.Read("PCEDOOR.DA0")), 58);
}

TEST(HostFilesE2e, ARunAcrossMidnightCountsOnlyTheMinutesItTook) {
  TempDir dir;
  MakeNodeFiles(dir, 0, kLocalCaller);
  ASSERT_EQ(RunDoor(dir, {}, {kBells}, IntoTheNextMinute("1996-03-02 23:59:59")).exitLevel, 0);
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
  std::vector<std::string> args = {"-c", "ulimit -f 1 && exec \"$0\" \"$@\"", DefaultProgram()};
  for (const std::string& arg : DoorArguments({"-L"})) args.push_back(arg);
  ProgramRun run =
      RunProgram(dir, args, {{"DSZLOG", "DSZ.LOG"}, {"PCEXPRESS", dir.path()}}, "/bin/sh");
  EXPECT_EQ(run.exitLevel, 101) << run.out << run.err;
  EXPECT_NE(run.out.find("Run-time error 101."), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("intercepted"), std::string::npos);
  EXPECT_EQ(dir.Read("PCEDOOR.DA0"), before);
}

// Host files full of bytes the door does not know, each longer than one record: the door
// writes back the first record only, with nothing changed but the caller's time left.
TEST(HostFilesE2e, EveryByteTheDoorDoesNotInterpretIsWrittenBackUnchanged) {
  std::string drop = RandomBytes(2 * 1704 + 100, 1);
  drop[1383] = 1;  // LocalLogon: the sysop at the keyboard
  PutU16(drop, 1317, 100);
  const std::string config = RandomBytes(15211 + 7, 2);
  for (const std::vector<std::string>& switches :
       {std::vector<std::string>{}, std::vector<std::string>{"-T"}}) {
    TempDir dir;
    dir.Write("PCEDOOR.DA0", drop);
    dir.Write("EXPRESS.CF0", config);
    ProgramRun run = RunDoor(dir, switches, {kBells}, IntoTheNextMinute());
    ASSERT_EQ(run.exitLevel, 0) << run.out << run.err;
    std::string expected = drop;
    if (switches.empty()) PutU16(expected, 1317, 99);
    EXPECT_EQ(dir.Read("PCEDOOR.DA0"), expected) << (switches.empty() ? "" : "-T");
    EXPECT_EQ(dir.Read("EXPRESS.CF0"), config);
  }
}

// A node configuration shorter than a record is read as far as it goes: the colour texts
// past its end are empty (no defaults, since the file was read) and the write-back makes
// it one whole record.
TEST(HostFilesE2e, AShortNodeConfigurationIsWrittenBackAsAWholeRecord) {
  TempDir dir;
  MakeNodeFiles(dir, 0, {"--local-logon", "1", "--ansi", "1", "--board-name", "BOARD"});
  Vxhost({"config", dir.path() + "/EXPRESS.CF0", "--size", "1000"});
  const std::string before = dir.Read("EXPRESS.CF0");
  ProgramRun run = RunDoor(dir, {}, {"@BOARDNAME@", "@X0E@X91A"});
  ASSERT_EQ(run.exitLevel, 0) << run.out;
  EXPECT_EQ(ShownNames(run), (std::vector<std::string>{"BOARD", "A"}));
  EXPECT_EQ(LastCellAttr(run, 6), "0E") << "an empty BbsColour1 leaves the colour as it was";
  const std::string after = dir.Read("EXPRESS.CF0");
  ASSERT_EQ(after.size(), 15211u);
  EXPECT_EQ(after.substr(0, 1000), before);
  EXPECT_EQ(after.substr(1000), std::string(15211 - 1000, '\0'));
}

struct ColourCase {
  const char* name;
  const char* attr;
};

// Without a node configuration the board's colour texts are the door's defaults (light
// grey, bright blue, white, blue for colours 1 to 4); an ANSI caller's file names that use
// them show in those colours.
TEST(HostFilesE2e, WithoutANodeConfigurationTheBoardColoursAreTheDefaults) {
  TempDir dir;
  Vxhost({"drop", dir.path() + "/PCEDOOR.DA0", "--local-logon", "1", "--ansi", "1"});
  const std::vector<ColourCase> cases = {
      {"@X0C@X91A", "07"}, {"@X0C@X92A", "09"}, {"@X0C@X93A", "0F"}, {"@X0C@X94A", "01"},
      {"@X0C|51A", "07"},  {"@X0C|52A", "09"},  {"@X0C|53A", "0F"},  {"@X0C|54A", "01"}};
  std::vector<std::string> names;
  for (const ColourCase& c : cases) names.push_back(c.name);
  ProgramRun run = RunDoor(dir, {}, names);
  ASSERT_EQ(run.exitLevel, 0) << run.out;
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(LastCellAttr(run, 5 + static_cast<int>(i)), cases[i].attr) << cases[i].name;
  EXPECT_FALSE(dir.Exists("EXPRESS.CF0"));
}

// With a node configuration its own colour texts are used as they stand.
TEST(HostFilesE2e, TheNodeConfigurationsColourTextsAreUsedAsTheyStand) {
  TempDir dir;
  MakeNodeFiles(dir, 0,
                {"--local-logon", "1", "--ansi", "1", "--colour1", "\\e[0;1;31m", "--colour4",
                 "\\e[0;32;44m"});
  ProgramRun run = RunDoor(dir, {}, {"@X91A", "|54A"});
  ASSERT_EQ(run.exitLevel, 0) << run.out;
  EXPECT_EQ(LastCellAttr(run, 5), "0C");
  EXPECT_EQ(LastCellAttr(run, 6), "12");
}

// Without a node configuration the run is local, but the drop file that was read is still
// written back with the caller's time left reduced; no configuration file is made.
TEST(HostFilesE2e, ADropFileWithoutANodeConfigurationIsStillWrittenBack) {
  TempDir dir;
  Vxhost({"drop", dir.path() + "/PCEDOOR.DA0", "--local-logon", "0", "--com-port", "1",
          "--time-left", "30"});
  ProgramRun run = RunDoor(dir, {}, {kBells, "@BAUD@"}, IntoTheNextMinute());
  ASSERT_EQ(run.exitLevel, 0) << run.out;
  EXPECT_EQ(ShownNames(run).back(), "Local");
  EXPECT_EQ(TimeLeftOf(dir.Read("PCEDOOR.DA0")), 29);
  EXPECT_FALSE(dir.Exists("EXPRESS.CF0"));
}

// A drop file that DOS marks read-only cannot be opened for reading and writing: it counts
// as absent, so the run is local although both files say a caller is on line, and nothing
// is written to it.
TEST(HostFilesE2e, AReadOnlyDropFileCountsAsAbsent) {
  TempDir dir;
  MakeNodeFiles(
      dir, 0,
      {"--local-logon", "0", "--com-port", "1", "--time-left", "60", "--user-name", "JOHN"});
  const std::string drop = dir.Read("PCEDOOR.DA0");
  ASSERT_EQ(chmod((dir.path() + "/PCEDOOR.DA0").c_str(), 0444), 0);
  ProgramRun run = RunDoor(dir, {}, {kBells, "[@USERNAME@]"}, IntoTheNextMinute());
  EXPECT_EQ(run.exitLevel, 0) << run.out;
  EXPECT_EQ(ShownNames(run).back(), "[]");
  EXPECT_EQ(dir.Read("PCEDOOR.DA0"), drop);
}

// A run-time error ends the run, but the exit handler writes the host files back before
// it shows its report: the time the caller spent still counts.
TEST(HostFilesE2e, TheWriteBackComesBeforeTheRunTimeErrorReport) {
  TempDir dir;
  MakeNodeFiles(dir, 0, {"--local-logon", "1", "--time-left", "60", "--conference", "9"});
  Vxhost({"confer", dir.path() + "/CONFER.CFG", "--name", "MAIN"});
  ProgramRun run = RunDoor(dir, {}, {kBells, "@CONFNAME@"}, IntoTheNextMinute());
  EXPECT_EQ(run.exitLevel, 100) << run.out;
  EXPECT_NE(run.out.find("  I/O ERROR: Disk read error, read past eof on Typed File"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(TimeLeftOf(dir.Read("PCEDOOR.DA0")), 59);
  EXPECT_TRUE(dir.Exists("DSZ.LOG")) << "the run did not complete";
}

// BBS.DAT is opened with the open mode of the door's last open: after the host files were
// read that mode lets others read, so a board statistics file that another program is
// reading can be read too.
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

// The host's per-node files in real runs: what the door writes back, files shorter or
// longer than a record, files it may not open, the board's colour texts with and without
// a node configuration, and the write-back before a run-time error report.
#include <sys/stat.h>

#include <random>
#include <string>
#include <vector>

#include "door_run_support.h"

namespace {

using namespace door_run;

std::string RandomBytes(size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(count, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random() & 0xFF);
  return bytes;
}

void PutI16(std::string& bytes, size_t offset, int16_t value) {
  bytes[offset] = static_cast<char>(value & 0xFF);
  bytes[offset + 1] = static_cast<char>((static_cast<uint16_t>(value) >> 8) & 0xFF);
}

// Each BEL of a file name sounds the speaker for a quarter of a second; in virtual time
// twelve of them take the run from 09:05:59 into the next minute.
const std::map<std::string, std::string> kIntoTheNextMinute = {
    {"PCSIM_TIME", "virtual"}, {"PCSIM_CLOCK", "1996-03-02 09:05:59"}};
const std::string kBells(12, '\a');

// Host files full of bytes the door does not know, each longer than one record: the door
// writes back the first record only, with nothing changed but the caller's time left.
TEST(HostFilesRun, EveryByteTheDoorDoesNotInterpretIsWrittenBackUnchanged) {
  std::string drop = RandomBytes(2 * 1704 + 100, 1);
  drop[1383] = 1;  // LocalLogon: the sysop at the keyboard
  PutI16(drop, 1317, 100);
  const std::string config = RandomBytes(15211 + 7, 2);
  for (const std::vector<std::string>& switches :
       {std::vector<std::string>{}, std::vector<std::string>{"-T"}}) {
    TempDir dir;
    dir.Write("PCEDOOR.DA0", drop);
    dir.Write("EXPRESS.CF0", config);
    ProgramRun run = RunDoor(dir, switches, {kBells}, kIntoTheNextMinute);
    ASSERT_EQ(run.exitLevel, 0) << run.out << run.err;
    std::string expected = drop;
    if (switches.empty()) PutI16(expected, 1317, 99);
    EXPECT_EQ(dir.Read("PCEDOOR.DA0"), expected) << (switches.empty() ? "" : "-T");
    EXPECT_EQ(dir.Read("EXPRESS.CF0"), config);
  }
}

// A node configuration shorter than a record is read as far as it goes: the colour texts
// past its end are empty (no defaults, since the file was read) and the write-back makes
// it one whole record.
TEST(HostFilesRun, AShortNodeConfigurationIsWrittenBackAsAWholeRecord) {
  TempDir dir;
  MakeNodeFiles(dir, 0, {"--local-logon", "1", "--ansi", "1", "--board-name", "BOARD"});
  Vxhost({"config", dir.path() + "/EXPRESS.CF0", "--size", "1000"});
  const std::string before = dir.Read("EXPRESS.CF0");
  ProgramRun run = RunDoor(dir, {}, {"@BOARDNAME@", "@X0E@X91A"});
  ASSERT_EQ(run.exitLevel, 0) << run.out;
  EXPECT_EQ(ShownNames(run), (std::vector<std::string>{"BOARD", "A"}));
  const std::string row = run.screen.RowText(6);
  EXPECT_EQ(run.screen.attrs[5].substr((row.size() - 3) * 2, 2), "0E")
      << "an empty BbsColour1 leaves the colour as it was";
  const std::string after = dir.Read("EXPRESS.CF0");
  ASSERT_EQ(after.size(), 15211u);
  EXPECT_EQ(after.substr(0, 1000), before);
  EXPECT_EQ(after.substr(1000), std::string(15211 - 1000, '\0'));
}

// The attribute of the last cell of row `row` (1 = top); report rows hold one arrow of
// three bytes, every other character is one byte.
std::string LastCellAttr(const ProgramRun& run, int row) {
  const std::string text = run.screen.RowText(row);
  return run.screen.attrs[row - 1].substr((text.size() - 3) * 2, 2);
}

struct ColourCase {
  const char* name;
  const char* attr;
};

// Without a node configuration the board's colour texts are the door's defaults (light
// grey, bright blue, white, blue for colours 1 to 4); an ANSI caller's file names that use
// them show in those colours.
TEST(HostFilesRun, WithoutANodeConfigurationTheBoardColoursAreTheDefaults) {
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
TEST(HostFilesRun, TheNodeConfigurationsColourTextsAreUsedAsTheyStand) {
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
TEST(HostFilesRun, ADropFileWithoutANodeConfigurationIsStillWrittenBack) {
  TempDir dir;
  Vxhost({"drop", dir.path() + "/PCEDOOR.DA0", "--local-logon", "0", "--com-port", "1",
          "--time-left", "30"});
  ProgramRun run = RunDoor(dir, {}, {kBells, "@BAUD@"}, kIntoTheNextMinute);
  ASSERT_EQ(run.exitLevel, 0) << run.out;
  EXPECT_EQ(ShownNames(run).back(), "Local");
  EXPECT_EQ(I16At(dir.Read("PCEDOOR.DA0"), 1317), 29);
  EXPECT_FALSE(dir.Exists("EXPRESS.CF0"));
}

// PCEXPRESS names the BBS directory with or without its closing separator.
TEST(HostFilesRun, PcexpressWithOrWithoutAClosingBackslash) {
  for (const char* end : {"", "\\", "/"}) {
    TempDir dir;
    MakeNodeFiles(dir, 0, {"--local-logon", "1", "--user-name", "FOUND"});
    ProgramRun run = RunDoor(dir, {}, {"@USERNAME@"}, {{"PCEXPRESS", dir.path() + end}});
    ASSERT_EQ(run.exitLevel, 0) << run.out;
    EXPECT_EQ(ShownNames(run), std::vector<std::string>{"FOUND"}) << end;
  }
}

// A drop file that DOS marks read-only cannot be opened for reading and writing: it counts
// as absent, so the run is local although both files say a caller is on line, and nothing
// is written to it.
TEST(HostFilesRun, AReadOnlyDropFileCountsAsAbsent) {
  TempDir dir;
  MakeNodeFiles(
      dir, 0,
      {"--local-logon", "0", "--com-port", "1", "--time-left", "60", "--user-name", "JOHN"});
  const std::string drop = dir.Read("PCEDOOR.DA0");
  ASSERT_EQ(chmod((dir.path() + "/PCEDOOR.DA0").c_str(), 0444), 0);
  ProgramRun run = RunDoor(dir, {}, {kBells, "[@USERNAME@]"}, kIntoTheNextMinute);
  EXPECT_EQ(run.exitLevel, 0) << run.out;
  EXPECT_EQ(ShownNames(run).back(), "[]");
  EXPECT_EQ(dir.Read("PCEDOOR.DA0"), drop);
}

// A run-time error ends the run, but the exit handler writes the host files back before
// it shows its report: the time the caller spent still counts.
TEST(HostFilesRun, TheWriteBackComesBeforeTheRunTimeErrorReport) {
  TempDir dir;
  MakeNodeFiles(dir, 0, {"--local-logon", "1", "--time-left", "60", "--conference", "9"});
  Vxhost({"confer", dir.path() + "/CONFER.CFG", "--name", "MAIN"});
  ProgramRun run = RunDoor(dir, {}, {kBells, "@CONFNAME@"}, kIntoTheNextMinute);
  EXPECT_EQ(run.exitLevel, 100) << run.out;
  EXPECT_NE(run.out.find("  I/O ERROR: Disk read error, read past eof on Typed File"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(I16At(dir.Read("PCEDOOR.DA0"), 1317), 59);
  EXPECT_TRUE(dir.Exists("DSZ.LOG")) << "the run did not complete";
}

// BBS.DAT is opened with the open mode of the door's last open: after the host files were
// read that mode lets others read, so a board statistics file that another program is
// reading can be read too.
TEST(HostFilesRun, BbsDatIsReadWhileAnotherProgramReadsIt) {
  if (std::system("command -v flock >/dev/null 2>&1") != 0) GTEST_SKIP() << "no flock(1)";
  if (VortalixPath().empty()) GTEST_SKIP() << "VORTALIX_BIN not set";
  TempDir dir;
  MakeNodeFiles(dir, 0, {"--local-logon", "1"});
  Vxhost({"bbsdat", dir.path() + "/BBS.DAT", "--total-calls", "9", "--today-calls", "42"});
  dir.Write("DSZ.LOG", LogLine("@TODAYCALLS@"));
  std::vector<std::string> args = {"-s", "BBS.DAT", VortalixPath()};
  for (const std::string& arg : DoorArguments({})) args.push_back(arg);
  ProgramRun run =
      RunProgram(dir, args, {{"DSZLOG", "DSZ.LOG"}, {"PCEXPRESS", dir.path()}}, "/usr/bin/flock");
  ASSERT_EQ(run.exitLevel, 0) << run.out << run.err;
  EXPECT_EQ(ShownNames(run), std::vector<std::string>{"42"});
}

}  // namespace

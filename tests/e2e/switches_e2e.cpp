// The door switches in real runs: from argument 10 on only, the switch help and the
// argument-error report on the console, and what each switch overrides.
#include "host_files_support.h"

namespace {

using namespace door_e2e;

const std::string kSwitchHelp =
    "\n"
    " Valid command line switches for all doors written with VEZIrU Version 2.66\n"
    "\n"
    " -A  Force no ANSI color switch\n"
    " -C  Force no carrier checking switch\n"
    " -D  Force no direct screen writes switch\n"
    " -L  Force local mode switch\n"
    " -N  Node number switch\n"
    " -T  Time limit override switch\n"
    " -Q  Local quiet mode switch\n"
    " -?  This help screen switch\n"
    "\n"
    " " +
    Repeat(kLine, 25) + "[ The VEZIrU door kit, 2.66 ]" + Repeat(kLine, 25) + "\n";

const std::string kArgumentError =
    "\n"
    "VEZIrU 2.66: Abnormal termination.\n"
    "ERROR #2 Invalid or missing value in -N:x. \"x\" should be 0..9\n"
    "\n"
    "Use /? or -? for help with command line switches...\n";

TEST(SwitchesE2e, SwitchHelpAtPositionTenEndsWithLevelZeroBeforeAnyWork) {
  for (const char* help : {"-?", "/?"}) {
    TempDir dir;
    MakeNodeFiles(dir, 0, kRemoteCaller);
    ProgramRun run = RunDoor(dir, {"-Q", help, "x"});
    EXPECT_EQ(run.exitLevel, 0) << help;
    EXPECT_EQ(Screen(run), kSwitchHelp) << help;
    EXPECT_EQ(run.screen.cursorRow, 15) << "the 80-column footer wraps, then its line end";
    EXPECT_TRUE(dir.Exists("DSZ.LOG"));
    EXPECT_FALSE(dir.Exists("PCETRANS.1"));
  }
}

struct BadArgument {
  std::vector<std::string> switches;
};

TEST(SwitchesE2e, AnArgumentThatIsNotASwitchOrALongNodeSwitchEndsWithLevelTwo) {
  for (const auto& switches : std::vector<std::vector<std::string>>{
           {"x"}, {"-"}, {"-N:7"}, {"-N10"}, {"-Q", "LOCAL"}, {"x", "-?"}}) {
    TempDir dir;
    MakeNodeFiles(dir, 0, kRemoteCaller);
    std::string drop = dir.Read("PCEDOOR.DA0");
    ProgramRun run = RunDoor(dir, switches);
    EXPECT_EQ(run.exitLevel, 2) << switches[0];
    EXPECT_EQ(Screen(run), kArgumentError) << switches[0];
    EXPECT_EQ(dir.Read("PCEDOOR.DA0"), drop) << "ends before the host files are read";
    EXPECT_TRUE(dir.Exists("DSZ.LOG"));
  }
}

TEST(SwitchesE2e, TheConvertersOwnArgumentsNeverReachTheSwitchParser) {
  TempDir dir;
  dir.Write("DSZ.LOG", LogLine("FILE.ZIP"));
  std::map<std::string, std::string> env = {{"DSZLOG", "DSZ.LOG"}};
  EXPECT_EQ(RunProgram(dir, {"1", "z", "Z", "6000", "3000"}, env).exitLevel, 0);
  dir.Write("DSZ.LOG", LogLine("FILE.ZIP"));
  EXPECT_EQ(RunProgram(dir, {"1", "z", "Z", "6000", "3000", "a", "b", "c", "d"}, env).exitLevel, 0);
  ProgramRun help = RunProgram(dir, {"-?"}, env);
  EXPECT_EQ(help.exitLevel, 255);
  EXPECT_EQ(Screen(help).find("Valid command line switches"), std::string::npos);
}

TEST(SwitchesE2e, LocalSwitchOverridesACallerOnLine) {
  TempDir dir;
  MakeNodeFiles(dir, 0, kRemoteCaller);
  EXPECT_EQ(RunDoor(dir, {}).exitLevel, 202);
  ProgramRun run = RunDoor(dir, {"-L"});
  EXPECT_EQ(run.exitLevel, 0);
  EXPECT_NE(run.screen.RowText(5).find("FILE.ZIP"), std::string::npos);
}

// The attribute of the last character shown on row `row`.
std::string LastCellAttr(const ProgramRun& run, int row) {
  std::string text = run.screen.RowText(row);
  size_t columns = 0;
  for (unsigned char ch : text) columns += (ch & 0xC0) != 0x80;
  return run.screen.attrs[row - 1].substr((columns - 1) * 2, 2);
}

// The file name of the report line carries a macro and a colour code: the macro is
// replaced by its value and the colour code takes effect only with ANSI.
TEST(SwitchesE2e, AnsiSwitchTurnsTheCallersColourOff) {
  TempDir dir;
  MakeNodeFiles(dir, 0, {"--local-logon", "1", "--ansi", "1", "--uploads", "7"});
  for (const char* name : {"|14@ups@.ZIP", "@UPS@@X0EA.Z"}) {
    ProgramRun colour = RunDoor(dir, {}, name);
    ASSERT_EQ(colour.exitLevel, 0) << name;
    std::string row = colour.screen.RowText(5);
    const std::string shown = name[0] == '|' ? "7.ZIP" : "7A.Z";
    EXPECT_EQ(row.substr(row.size() - shown.size()), shown) << row;
    EXPECT_EQ(LastCellAttr(colour, 5), "0E") << name;
    ProgramRun plain = RunDoor(dir, {"-a"}, name);
    ASSERT_EQ(plain.exitLevel, 0);
    EXPECT_EQ(plain.screen.RowText(5), row);
    EXPECT_EQ(LastCellAttr(plain, 5), "07") << name;
  }
}

TEST(SwitchesE2e, AFileNameWithClsClearsTheScreenBeforeItsLine) {
  TempDir dir;
  ProgramRun run = RunDoor(dir, {}, "@CLS@A.ZIP");
  ASSERT_EQ(run.exitLevel, 0);
  std::string first = run.screen.RowText(1);
  EXPECT_EQ(first.substr(first.size() - 5), "A.ZIP") << Screen(run);
}

// BEL characters in a file name sound the speaker for a quarter of a second each, which in
// virtual time moves the clock into the next minute; quiet mode keeps them off the local
// console, so no time passes.
TEST(SwitchesE2e, QuietModeTakesTheBellsOutOfTheLocalOutput) {
  std::map<std::string, std::string> env = {{"PCSIM_TIME", "virtual"},
                                            {"PCSIM_CLOCK", "1996-03-02 09:05:59"}};
  for (const char* quiet : {"/q", "-Quiet"}) {
    TempDir dir;
    MakeNodeFiles(dir, 0, kLocalCaller);
    ASSERT_EQ(RunDoor(dir, {quiet}, std::string(12, '\a'), env).exitLevel, 0);
    EXPECT_EQ(TimeLeftOf(dir.Read("PCEDOOR.DA0")), 60) << quiet;
  }
}

TEST(SwitchesE2e, SwitchesOutsideTheTableAndTheOtherSwitchesLeaveTheRunAsItWas) {
  TempDir dir;
  MakeNodeFiles(dir, 0, kLocalCaller);
  ProgramRun plain = RunDoor(dir, {});
  for (const auto& switches :
       std::vector<std::vector<std::string>>{{"-D"}, {"/d"}, {"-C"}, {"--", "-Z", "/1"}, {"-NX"}}) {
    ProgramRun run = RunDoor(dir, switches);
    EXPECT_EQ(run.exitLevel, 0) << switches[0];
    EXPECT_EQ(Screen(run), Screen(plain)) << switches[0];
  }
}

}  // namespace

// The door switches in real runs: from argument 10 on only, the forms of -N, the two
// passes over the arguments, the switch help and the argument-error report on the console,
// and what each switch overrides.
#include <gtest/gtest.h>

#include "tests/support/door_run.h"

namespace {

using namespace door_run;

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

// The argument-error report; `named` is the word that is not a switch, with its position,
// and is empty for an over-long -N.
std::string ArgumentError(const std::string& named) {
  return "\n"
         "VEZIrU 2.66: Abnormal termination.\n"
         "ERROR #2 " +
         (named.empty() ? "" : named + "\n") +
         "Invalid or missing value in -N:x. \"x\" should be 0..9\n"
         "\n"
         "Use /? or -? for help with command line switches...\n";
}

TEST(SwitchesE2e, SwitchHelpAtPositionTenEndsWithLevelZeroBeforeAnyWork) {
  for (const char* help : {"-?", "/?"}) {
    TempDir dir;
    MakeNodeFiles(dir, 0, kRemoteCaller);
    ProgramRun run = RunDoor(dir, {"-Q", help, "x"});
    EXPECT_EQ(run.exitLevel, 0) << help;
    EXPECT_EQ(run.screen.Text(), kSwitchHelp) << help;
    EXPECT_EQ(run.screen.cursorRow, 15) << "the 80-column footer wraps, then its line end";
    EXPECT_TRUE(dir.Exists("DSZ.LOG"));
    EXPECT_FALSE(dir.Exists("PCETRANS.1"));
  }
}

TEST(SwitchesE2e, AnArgumentThatIsNotASwitchOrALongNodeSwitchEndsWithLevelTwo) {
  const struct {
    std::vector<std::string> switches;
    std::string named;
  } cases[] = {
      {{"x"}, "argument 10, \"x\", is not a switch"},
      {{"-"}, "argument 10, \"-\", is not a switch"},
      {{"-N:7"}, ""},
      {{"-N10"}, ""},
      {{"-Q", "LOCAL"}, "argument 11, \"LOCAL\", is not a switch"},
      {{"x", "-?"}, "argument 10, \"x\", is not a switch"},
      {{"-Q", "-N:5"}, ""},
      {{"-N55"}, ""},
      {{"-Node"}, ""},
      {{"/n3x"}, ""},
  };
  for (const auto& c : cases) {
    TempDir dir;
    MakeNodeFiles(dir, 0, kRemoteCaller);
    std::string drop = dir.Read("PCEDOOR.DA0");
    ProgramRun run = RunDoor(dir, c.switches);
    EXPECT_EQ(run.exitLevel, 2) << c.switches[0];
    EXPECT_EQ(run.screen.Text(), ArgumentError(c.named)) << c.switches[0];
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
  EXPECT_EQ(help.screen.Text().find("Valid command line switches"), std::string::npos);
}

TEST(SwitchesE2e, LocalSwitchOverridesACallerOnLine) {
  TempDir dir;
  MakeNodeFiles(dir, 0, kRemoteCaller);
  EXPECT_EQ(RunDoor(dir, {}).exitLevel, 99);
  ProgramRun run = RunDoor(dir, {"-L"});
  EXPECT_EQ(run.exitLevel, 0);
  EXPECT_NE(run.screen.RowText(5).find("FILE.ZIP"), std::string::npos);
}

// The file name of the report line carries a macro and a colour code: the macro is
// replaced by its value and the colour code takes effect only with ANSI.
TEST(SwitchesE2e, AnsiSwitchTurnsTheCallersColourOff) {
  TempDir dir;
  MakeNodeFiles(dir, 0, {"--local-logon", "1", "--ansi", "1", "--uploads", "7"});
  for (const char* name : {"|14@ups@.ZIP", "@UPS@@X0EA.Z"}) {
    ProgramRun colour = RunDoor(dir, {}, {name});
    ASSERT_EQ(colour.exitLevel, 0) << name;
    std::string row = colour.screen.RowText(5);
    const std::string shown = name[0] == '|' ? "7.ZIP" : "7A.Z";
    EXPECT_EQ(row.substr(row.size() - shown.size()), shown) << row;
    EXPECT_EQ(LastCellAttr(colour, 5), "0E") << name;
    ProgramRun plain = RunDoor(dir, {"-a"}, {name});
    ASSERT_EQ(plain.exitLevel, 0);
    EXPECT_EQ(plain.screen.RowText(5), row);
    EXPECT_EQ(LastCellAttr(plain, 5), "07") << name;
  }
}

// BEL characters in a file name sound the speaker for a quarter of a second each, which in
// virtual time moves the clock into the next minute; quiet mode keeps them off the local
// console, so no time passes.
TEST(SwitchesE2e, QuietModeTakesTheBellsOutOfTheLocalOutput) {
  for (const char* quiet : {"/q", "-Quiet"}) {
    TempDir dir;
    MakeNodeFiles(dir, 0, kLocalCaller);
    ASSERT_EQ(RunDoor(dir, {quiet}, {kBells}, IntoTheNextMinute()).exitLevel, 0);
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
    EXPECT_EQ(run.screen.Text(), plain.screen.Text()) << switches[0];
  }
}

// Node files for nodes 0, 3 and 5, each caller at the keyboard and named after the node.
class SwitchRun : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int node : {0, 3, 5})
      MakeNodeFiles(dir, node,
                    {"--local-logon", "1", "--user-name", "NODE" + std::to_string(node)});
  }
  TempDir dir;
};

struct NodeCase {
  std::vector<std::string> switches;
  const char* caller;
};

// -N takes the node from its third character: a digit gives that node, anything else (or
// nothing) node 0; the last -N on the line wins.
TEST_F(SwitchRun, NodeSwitchFormsChooseTheNodesFiles) {
  for (const NodeCase& c : std::vector<NodeCase>{{{"-N5"}, "NODE5"},
                                                 {{"/n5"}, "NODE5"},
                                                 {{"-N"}, "NODE0"},
                                                 {{"-NX"}, "NODE0"},
                                                 {{"-N:"}, "NODE0"},
                                                 {{"-N5", "-N3"}, "NODE3"},
                                                 {{"-N3", "-N"}, "NODE0"},
                                                 {{"-Q", "-N3", "-D"}, "NODE3"}}) {
    ProgramRun run = RunDoor(dir, c.switches, {"@USERNAME@"});
    ASSERT_EQ(run.exitLevel, 0) << c.switches[0] << run.out;
    EXPECT_EQ(ShownNames(run), std::vector<std::string>{c.caller}) << c.switches[0];
  }
}

// Pass 1 goes through the whole line before pass 2 starts: an argument error or the help
// ends the run where pass 1 meets it, and -L, -A, -C, -T act wherever they stand, also
// before the -N that chose the files they override.
TEST_F(SwitchRun, TheFirstPassDecidesBeforeAnyFileIsRead) {
  MakeNodeFiles(dir, 3, {"--local-logon", "0", "--com-port", "1", "--ansi", "1"});
  EXPECT_EQ(RunDoor(dir, {"-N3"}).exitLevel, 99) << "a caller on line at node 3";
  EXPECT_EQ(RunDoor(dir, {"-L", "-N3"}).exitLevel, 0);
  EXPECT_EQ(RunDoor(dir, {"-n3", "-l"}).exitLevel, 0);
  EXPECT_EQ(RunDoor(dir, {"-N:3", "-?"}).exitLevel, 2);
  EXPECT_EQ(RunDoor(dir, {"-?", "-N:3"}).exitLevel, 0);
  ProgramRun help = RunDoor(dir, {"-N3", "-L", "/?"});
  EXPECT_EQ(help.exitLevel, 0);
  EXPECT_NE(help.screen.Text().find(" -?  This help screen switch\n"), std::string::npos);
  EXPECT_TRUE(dir.Exists("DSZ.LOG")) << "the help ends the run before the converter's work";
}

// Arguments 6 to 9 belong to the converter; from 10 on every argument must be a switch.
TEST_F(SwitchRun, OnlyArgumentsFromTheTenthOnAreSwitches) {
  dir.Write("DSZ.LOG", LogLine("@USERNAME@"));
  ProgramRun run = RunProgram(dir, {"1", "z", "Z", "6000", "3000", "-N5", "x", "", "-?"},
                              {{"DSZLOG", "DSZ.LOG"}, {"PCEXPRESS", dir.path()}});
  ASSERT_EQ(run.exitLevel, 0) << run.out;
  EXPECT_EQ(ShownNames(run), std::vector<std::string>{"NODE0"});
  for (const char* tenth : {"", "N5", "5", "?"}) {
    ProgramRun bad = RunDoor(dir, {tenth});
    EXPECT_EQ(bad.exitLevel, 2) << '"' << tenth << '"';
    EXPECT_EQ(bad.screen.Text(),
              ArgumentError("argument 10, \"" + std::string(tenth) + "\", is not a switch"))
        << '"' << tenth << '"';
  }
}

}  // namespace

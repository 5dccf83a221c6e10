// The door switches in real runs: the forms of -N, the two passes over the arguments, and
// where in the line the switch help and the argument error stop the run.
#include <string>
#include <vector>

#include "door_run_support.h"

namespace {

using namespace door_run;

const std::string kArgumentError =
    "\n"
    "VEZIrU 2.66: Abnormal termination.\n"
    "ERROR #2 Invalid or missing value in -N:x. \"x\" should be 0..9\n"
    "\n"
    "Use /? or -? for help with command line switches...\n";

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

// An argument of four or more characters after -N is refused, whatever follows the N.
TEST_F(SwitchRun, ALongNodeSwitchIsAnArgumentError) {
  for (const char* node : {"-N:5", "-N55", "-Node", "/n3x"}) {
    ProgramRun run = RunDoor(dir, {"-Q", node}, {"@USERNAME@"});
    EXPECT_EQ(run.exitLevel, 2) << node;
    EXPECT_EQ(ScreenText(run), kArgumentError) << node;
  }
}

// Pass 1 goes through the whole line before pass 2 starts: an argument error or the help
// ends the run where pass 1 meets it, and -L, -A, -C, -T act wherever they stand, also
// before the -N that chose the files they override.
TEST_F(SwitchRun, TheFirstPassDecidesBeforeAnyFileIsRead) {
  MakeNodeFiles(dir, 3, {"--local-logon", "0", "--com-port", "1", "--ansi", "1"});
  EXPECT_EQ(RunDoor(dir, {"-N3"}).exitLevel, 202) << "a caller on line at node 3";
  EXPECT_EQ(RunDoor(dir, {"-L", "-N3"}).exitLevel, 0);
  EXPECT_EQ(RunDoor(dir, {"-N:3", "-?"}).exitLevel, 2);
  EXPECT_EQ(RunDoor(dir, {"-?", "-N:3"}).exitLevel, 0);
  ProgramRun help = RunDoor(dir, {"-N3", "-L", "/?"});
  EXPECT_EQ(help.exitLevel, 0);
  EXPECT_NE(ScreenText(help).find(" -?  This help screen switch\n"), std::string::npos);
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
    EXPECT_EQ(ScreenText(bad), kArgumentError) << '"' << tenth << '"';
  }
}

}  // namespace

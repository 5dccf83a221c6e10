// The door switches: what each does to the door state, in which pass, from which argument
// on; the host files between the passes.
#include "door/switches.h"
#include "door/door_state.h"
#include "door_fixture.h"
#include "tests/support/case_name.h"

namespace {

using case_name::operator<<;

struct SwitchCase {
  std::vector<std::string> args;
  uint8_t node;
  bool quiet, ansi, carrierCheck, local, trackTime;
};

class SwitchTest : public DoorTest, public ::testing::WithParamInterface<SwitchCase> {};

// The arguments as a name: "dash_N7_slash_q"; "none" without any.
std::string ArgsTitle(const std::vector<std::string>& args) {
  std::string name;
  for (const std::string& arg : args) name += (name.empty() ? "" : "_") + CaseText(arg);
  return name.empty() ? "none" : name;
}

std::string CaseTitle(const SwitchCase& c) {
  return ArgsTitle(c.args);
}

// Host files of node 0 and 7 say: remote caller with ANSI.
TEST_P(SwitchTest, SetsTheDoorState) {
  MakeNodeFiles(0, {"--ansi", "1", "--local-logon", "0"});
  MakeNodeFiles(7, {"--ansi", "1", "--local-logon", "0"});
  const SwitchCase& c = GetParam();
  SetArgs(c.args);
  DoorState.CarrierCheck = true;
  ParseSwitches();
  EXPECT_EQ(DoorState.NodeNumber, c.node);
  EXPECT_EQ(DoorState.QuietMode, c.quiet);
  EXPECT_EQ(DoorState.AnsiEnabled, c.ansi);
  EXPECT_EQ(DoorState.CarrierCheck, c.carrierCheck);
  EXPECT_EQ(DoorState.LocalMode, c.local);
  EXPECT_EQ(DoorState.TrackTime, c.trackTime);
  EXPECT_TRUE(DoorState.DropFileRead);
}

INSTANTIATE_TEST_SUITE_P(
    Switches, SwitchTest,
    ::testing::Values(
        //        args                     node quiet  ansi  carrier local  track
        SwitchCase{{}, 0, false, true, true, false, true},
        SwitchCase{{"-Q"}, 0, true, true, true, false, true},
        SwitchCase{{"/q"}, 0, true, true, true, false, true},
        SwitchCase{{"-Quiet"}, 0, true, true, true, false, true},
        SwitchCase{{"-a"}, 0, false, false, true, false, true},
        SwitchCase{{"/C"}, 0, false, true, false, false, true},
        SwitchCase{{"-L"}, 0, false, true, true, true, true},
        SwitchCase{{"-t"}, 0, false, true, true, false, false},
        SwitchCase{{"-N7"}, 7, false, true, true, false, true},
        SwitchCase{{"/n7", "-N0"}, 0, false, true, true, false, true},
        SwitchCase{{"-NX", "-N"}, 0, false, true, true, false, true},
        SwitchCase{{"--", "-Z", "/1"}, 0, false, true, true, false, true},
        SwitchCase{{"-N7", "-a", "-c", "-l", "-t", "-q"}, 7, true, false, false, true, false}),
    CaseTitled());

TEST_F(DoorTest, OnlyArgumentsFromFirstSwitchArgOnAreSwitches) {
  SetArgs({"1", "h", "H", "6000", "3000", "x", "y", "z", "w", "-Q", "-N3"});
  DoorState.FirstSwitchArg = 10;
  ParseSwitches();
  EXPECT_TRUE(DoorState.QuietMode);
  EXPECT_EQ(DoorState.NodeNumber, 3);
}

TEST_F(DoorTest, TheConvertersOwnArgumentsAreNeverExamined) {
  SetArgs({"-?", "h", "H", "6000", "3000"});
  DoorState.FirstSwitchArg = 10;
  ParseSwitches();
  EXPECT_EQ(DoorState.NodeNumber, 0);
  EXPECT_FALSE(DoorState.QuietMode);
}

TEST_F(DoorTest, NodeSwitchChoosesTheHostFiles) {
  MakeNodeFiles(7, {"--user-name", "SEVEN"});
  SetArgs({"-N7"});
  ParseSwitches();
  EXPECT_TRUE(DoorState.DropFileRead);
  EXPECT_TRUE(DoorState.ConfigRead);
  SetUp();
  SetArgs({"-N6"});
  ParseSwitches();
  EXPECT_FALSE(DoorState.DropFileRead);
}

struct BadArgsCase {
  std::vector<std::string> args;
  int level;
};

std::string CaseTitle(const BadArgsCase& c) {
  return ArgsTitle(c.args);
}

class ArgumentEndTest : public DoorTest, public ::testing::WithParamInterface<BadArgsCase> {};

// Pass 1 works through the arguments in order: the first that ends the run decides.
TEST_P(ArgumentEndTest, EndsWithItsLevel) {
  SetArgs(GetParam().args);
  EXPECT_EXIT(ParseSwitches(), ::testing::ExitedWithCode(GetParam().level), "");
}

INSTANTIATE_TEST_SUITE_P(Ends, ArgumentEndTest,
                         ::testing::Values(BadArgsCase{{"x"}, 2}, BadArgsCase{{"-"}, 2},
                                           BadArgsCase{{"/"}, 2}, BadArgsCase{{""}, 2},
                                           BadArgsCase{{"-N:7"}, 2}, BadArgsCase{{"-N10"}, 2},
                                           BadArgsCase{{"-Q", "x"}, 2}, BadArgsCase{{"-?"}, 0},
                                           BadArgsCase{{"/?"}, 0}, BadArgsCase{{"-?", "x"}, 0},
                                           BadArgsCase{{"x", "-?"}, 2}),
                         CaseTitled());

}  // namespace

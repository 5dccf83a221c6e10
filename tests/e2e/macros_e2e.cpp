// Every @-macro in real runs: file names of the transfer log that are macros, shown by the
// report through the door's output passes, with values from host files made by vxhost and
// read back at the host's own offsets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/door_run.h"
#include "tests/support/le_fields.h"

namespace {

using namespace door_run;

// A caller at the keyboard of node 0 with a value in every field a macro shows.
const std::vector<std::string> kCaller = {
    "--local-logon", "1", "--ansi", "0", "--user-name", "John Q", "--location", "Springfield",
    "--phone-number", "555-1234", "--last-time", "08:15", "--last-date", "03-01-96",
    "--msgs-posted", "12", "--msgs-received", "34", "--security-level", "100", "--last-conference",
    "5", "--total-calls", "456", "--uploads", "7", "--downloads", "8", "--ratio", "10",
    "--ratio-type", "3", "--computer-type", "2", "--time-per-day", "90", "--down-bytes-day",
    "3000000", "--upload-kbytes", "-5", "--download-kbytes", "70000", "--top-upload-cps", "3200",
    "--top-download-cps", "65535", "--baud", "28800", "--conference", "3", "--node-nr", "200",
    "--time-left", "-12", "--com-port", "2",
    // The board.
    "--board-name", "The Board", "--sysop", "Sys Op", "--bbs-location", "Anytown",
    "--computer-type-name", "0=IBM", "--computer-type-name", "1=AMIGA", "--computer-type-name",
    "2=ATARI ST", "--computer-type-name", "3=MAC"};

class MacroRun : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeNodeFiles(dir, 0, kCaller);
    for (const char* name : {"MAIN", "SECOND", "THIRD", "FOURTH"})
      Vxhost({"confer", dir.path() + "/CONFER.CFG", "--name", name});
    Vxhost({"bbsdat", dir.path() + "/BBS.DAT", "--total-calls", "123456", "--today-calls", "42"});
  }
  // Sunday 3 March 1996, 9:05:07, and a clock that moves only with what the program does.
  ProgramRun Run(const std::vector<std::string>& names) {
    return RunDoor(dir, {}, names,
                   {{"PCSIM_CLOCK", "1996-03-03 09:05:07"}, {"PCSIM_TIME", "virtual"}});
  }
  TempDir dir;
};

// The files hold each value where the host keeps it, so the runs below test the door's
// reading of the host's layout and not only an agreement with the file maker.
TEST_F(MacroRun, TheHostFilesHoldTheValuesAtTheHostsOffsets) {
  const std::string drop = dir.Read("PCEDOOR.DA0");
  const std::string config = dir.Read("EXPRESS.CF0");
  ASSERT_EQ(drop.size(), 1704u);
  ASSERT_EQ(config.size(), 15211u);
  EXPECT_EQ(TextAt(drop, 0), "John Q");
  EXPECT_EQ(TextAt(drop, 31), "Springfield");
  EXPECT_EQ(TextAt(drop, 78), "555-1234");
  EXPECT_EQ(TextAt(drop, 94), "08:15");
  EXPECT_EQ(TextAt(drop, 103), "03-01-96");
  struct Number {
    size_t offset;
    int32_t value;
  };
  for (Number n :
       {Number{1139, 12}, Number{1141, 34}, Number{1143, 100}, Number{1145, 5}, Number{1147, 456},
        Number{1149, 7}, Number{1151, 8}, Number{1153, 10}, Number{1155, 3}, Number{1159, 2},
        Number{1161, 90}, Number{1260, 3200}, Number{1262, 65535}})
    EXPECT_EQ(U16At(drop, n.offset), n.value) << n.offset;
  for (Number n :
       {Number{1165, 3000000}, Number{1173, -5}, Number{1177, 70000}, Number{1307, 28800}})
    EXPECT_EQ(I32At(drop, n.offset), n.value) << n.offset;
  EXPECT_EQ(static_cast<uint8_t>(drop[1315]), 3);
  EXPECT_EQ(static_cast<uint8_t>(drop[1316]), 200);
  EXPECT_EQ(I16At(drop, 1317), -12);
  EXPECT_EQ(static_cast<uint8_t>(drop[1383]), 1);
  EXPECT_EQ(TextAt(config, 501), "The Board");
  EXPECT_EQ(TextAt(config, 532), "Sys Op");
  EXPECT_EQ(TextAt(config, 1232 + 16 * 2), "ATARI ST");
  EXPECT_EQ(TextAt(config, 5271), "Anytown");
  const std::string confer = dir.Read("CONFER.CFG");
  ASSERT_EQ(confer.size(), 4u * 718);
  EXPECT_EQ(TextAt(confer, 2 * 718), "THIRD");
  const std::string stats = dir.Read("BBS.DAT");
  ASSERT_EQ(stats.size(), 131u);
  EXPECT_EQ(I32At(stats, 0), 123456);
  EXPECT_EQ(U16At(stats, 17), 42);
}

struct Shown {
  const char* name;   // as the log gives it, at most 12 characters
  const char* value;  // what the report line shows in its place
};

// Every macro whose name fits in a file name, one log line each. Values keep their own
// letter case although the report shows file names in capitals: the name is upper-cased
// before the macro pass replaces it.
TEST_F(MacroRun, EachMacroInAFileNameShowsItsValue) {
  const std::vector<Shown> cases = {
      {"@USERNAME@", "John Q"},
      {"@LOCATION@", "Springfield"},
      {"@BOARDNAME@", "The Board"},
      {"@SYSOP@", "Sys Op"},
      {"@KITVERSION@", "2.66"},
      {"@SECLEVELS@", "100"},
      {"@PHONENR@", "555-1234"},
      {"@LASTTIME@", "08:15"},
      {"@LASTDATE@", "03-01-96"},
      {"@LASTCONF@", "5"},
      {"@MPOSTED@", "12"},
      {"@MRECIVED@", "34"},
      {"@UPS@", "7"},
      {"@DOWNS@", "8"},
      {"@RATIO@", "10"},
      {"@RATIOTYPE@", "disabled"},
      {"@TIMEDAY@", "90"},
      {"@TOPUPCPS@", "3200"},
      {"@TOPDOWNCPS@", "65535"},
      {"@DOWNBDAY@", "3000000"},
      {"@UPK@", "-5"},
      {"@DOWNK@", "70000"},
      {"@CONFNAME@", "THIRD"},
      {"@CALLS@", "456"},
      {"@TIMELEFT@", "-12"},
      {"@DATE@", "Sun 1996-03-03"},
      {"@TIME@", "9:05:07"},
      {"@NODENR@", "200"},
      {"@TODAYCALLS@", "42"},
      {"@BAUD@", "Local"},
      {"A@MOREOFF@B", "AB"},
      {"A@MOREON@B", "AB"},
      {"@ups@@downs@", "78"},
      {"[@UPS@]", "[7]"},
      {"@UPS@@X", "7@X"},
      {"M@E@UPS@", "M@E@UPS@"},
      {"@MRECEIVED@", "@MRECEIVED@"},
      {"@UPS", "@UPS"},
  };
  std::vector<std::string> names;
  for (const Shown& c : cases) names.push_back(c.name);
  ProgramRun run = Run(names);
  ASSERT_EQ(run.exitLevel, 0) << run.out << run.err;
  std::vector<std::string> shown = ShownNames(run);
  ASSERT_EQ(shown.size(), cases.size()) << run.out;
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(shown[i], cases[i].value) << cases[i].name;
}

// The conference is the one the caller is in, and not the last one visited; conference 3
// is the third record (1 and 0 share the first).
TEST_F(MacroRun, ConfNameReadsTheCallersCurrentConference) {
  for (const Shown& c :
       {Shown{"0", "MAIN"}, Shown{"1", "MAIN"}, Shown{"2", "SECOND"}, Shown{"4", "FOURTH"}}) {
    Vxhost({"drop", dir.path() + "/PCEDOOR.DA0", "--conference", c.name});
    ProgramRun run = Run({"@CONFNAME@"});
    ASSERT_EQ(run.exitLevel, 0) << run.out;
    EXPECT_EQ(ShownNames(run), std::vector<std::string>{c.value}) << c.name;
  }
  // Above 200 nothing is read; without a conference file nothing either: an empty name.
  Vxhost({"drop", dir.path() + "/PCEDOOR.DA0", "--conference", "201"});
  EXPECT_EQ(ShownNames(Run({"@CONFNAME@"})), std::vector<std::string>{""});
  Vxhost({"drop", dir.path() + "/PCEDOOR.DA0", "--conference", "2"});
  std::remove((dir.path() + "/CONFER.CFG").c_str());
  EXPECT_EQ(ShownNames(Run({"@CONFNAME@"})), std::vector<std::string>{""});
}

// The macros whose names are too long for a file name are reached through a value: the
// pass starts again at the front after each replacement, so a user name that is a macro
// is expanded in turn, whatever the letter case of its name.
TEST_F(MacroRun, AUserNameThatIsAMacroIsExpandedInTurn) {
  for (const Shown& c : {Shown{"@BBSLOCATION@", "Anytown"}, Shown{"@COMPUTERTYPE@", "ATARI ST"},
                         Shown{"@TOTALSCALLS@", "123456"}, Shown{"@sysop@", "Sys Op"},
                         Shown{"@Kitversion@!", "2.66!"}, Shown{"|14@UPS@", "|147"}}) {
    Vxhost({"drop", dir.path() + "/PCEDOOR.DA0", "--user-name", c.name});
    ProgramRun run = Run({"@USERNAME@"});
    ASSERT_EQ(run.exitLevel, 0) << run.out;
    EXPECT_EQ(ShownNames(run), std::vector<std::string>{c.value}) << c.name;
  }
}

// A value is scanned by the @X colour pass that follows the macro pass: with an ANSI
// caller the code turns into colour on the local screen; without one it is removed.
TEST_F(MacroRun, AnAtColourCodeInAValueIsTakenAsColour) {
  Vxhost({"drop", dir.path() + "/PCEDOOR.DA0", "--user-name", "@X0EYELLOW"});
  for (const char* ansi : {"1", "0"}) {
    Vxhost({"drop", dir.path() + "/PCEDOOR.DA0", "--ansi", ansi});
    ProgramRun run = Run({"@USERNAME@"});
    ASSERT_EQ(run.exitLevel, 0) << run.out;
    EXPECT_EQ(ShownNames(run), std::vector<std::string>{"YELLOW"}) << ansi;
    const std::string row = run.screen.RowText(5);
    ASSERT_EQ(row.substr(row.size() - 6), "YELLOW");
    // The row's characters are one byte each apart from the arrow (three bytes, one cell).
    const size_t lastCell = row.size() - 2 - 1;
    EXPECT_EQ(run.screen.attrs[4].substr(lastCell * 2, 2), ansi[0] == '1' ? "0E" : "07");
  }
}

// TIMELEFT@ gives the minutes the caller had when the door started, not a live count: in a
// run that passes into the next minute (each BEL of a file name sounds the speaker for a
// quarter of a second) the report still shows 60, and the drop file gets 59 at exit.
TEST_F(MacroRun, TimeLeftIsTheValueAtStart) {
  Vxhost({"drop", dir.path() + "/PCEDOOR.DA0", "--time-left", "60"});
  ProgramRun run =
      RunDoor(dir, {}, {kBells, "@TIMELEFT@"}, IntoTheNextMinute("1996-03-03 09:05:59"));
  ASSERT_EQ(run.exitLevel, 0) << run.out;
  EXPECT_EQ(ShownNames(run).back(), "60");
  EXPECT_EQ(TimeLeftOf(dir.Read("PCEDOOR.DA0")), 59);
}

// Without host files the fields are empty texts and zeros, and BAUD@ says Local.
TEST(MacroRunWithoutHostFiles, FieldsAreEmptyOrZero) {
  TempDir dir;
  ProgramRun run = RunDoor(dir, {}, {"[@USERNAME@]", "[@UPS@]", "[@TIMELEFT@]", "[@BAUD@]"});
  ASSERT_EQ(run.exitLevel, 0) << run.out;
  EXPECT_EQ(ShownNames(run), (std::vector<std::string>{"[]", "[0]", "[0]", "[Local]"}));
}

}  // namespace

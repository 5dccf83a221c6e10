// The @-macro pass: every macro's value from the host records at the host's offsets, the
// rules of the pass, and the bounds of texts that feed themselves.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "door/door_state.h"
#include "door/macros.h"
#include "door_fixture.h"
#include "pc/host/machine/clock.h"
#include "pc/host/program_machine.h"
#include "tests/support/case_name.h"

namespace {

using case_name::operator<<;

std::string Expand(const std::string& text) {
  String255 buffer(text.data(), text.size());
  ReplaceMacros(buffer);
  return std::string(buffer.Data(), buffer.Length());
}

class MacroTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    DoorState.BbsDir = (dir.path() + "/").c_str();
    uint8_t* drop = DoorState.Drop.bytes;
    PutText(drop, 0, "JOHN DOE");
    PutText(drop, 31, "Springfield");
    PutText(drop, 78, "555-1234");
    PutText(drop, 94, "08:15");
    PutText(drop, 103, "03-01-96");
    PutU16(drop, 1139, 12);
    PutU16(drop, 1141, 34);
    PutU16(drop, 1143, 100);
    PutU16(drop, 1145, 3);
    PutU16(drop, 1147, 456);
    PutU16(drop, 1149, 7);
    PutU16(drop, 1151, 8);
    PutU16(drop, 1153, 10);
    PutU16(drop, 1155, 1);
    PutU16(drop, 1159, 2);
    PutU16(drop, 1161, 90);
    PutI32(drop, 1165, 1000000);
    PutI32(drop, 1173, -5);
    PutI32(drop, 1177, 70000);
    PutU16(drop, 1260, 3200);
    PutU16(drop, 1262, 65535);
    PutI32(drop, 1307, 28800);
    drop[1316] = 3;
    PutU16(drop, 1317, static_cast<uint16_t>(-12));
    uint8_t* config = DoorState.Config.bytes;
    PutText(config, 501, "The Board");
    PutText(config, 532, "Sys Op");
    PutText(config, 1232 + 16 * 2, "IBM PC");
    PutText(config, 5271, "Anytown");
    PcHostSetClock(1996, 3, 3, 9, 5, 7);
  }
};

struct MacroCase {
  const char* text;
  const char* expected;
};

std::string CaseTitle(const MacroCase& c) {
  return CaseText(c.text);
}

class MacroValueTest : public MacroTest, public ::testing::WithParamInterface<MacroCase> {};

TEST_P(MacroValueTest, ExpandsToTheRecordsValue) {
  EXPECT_EQ(Expand(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    EveryMacro, MacroValueTest,
    ::testing::Values(
        MacroCase{"[@USERNAME@]", "[JOHN DOE]"}, MacroCase{"[@LOCATION@]", "[Springfield]"},
        MacroCase{"[@BOARDNAME@]", "[The Board]"}, MacroCase{"[@SYSOP@]", "[Sys Op]"},
        MacroCase{"[@BBSLOCATION@]", "[Anytown]"}, MacroCase{"[@KITVERSION@]", "[2.66]"},
        MacroCase{"[@SECLEVELS@]", "[100]"}, MacroCase{"[@PHONENR@]", "[555-1234]"},
        MacroCase{"[@LASTTIME@]", "[08:15]"}, MacroCase{"[@LASTDATE@]", "[03-01-96]"},
        MacroCase{"[@LASTCONF@]", "[3]"}, MacroCase{"[@MPOSTED@]", "[12]"},
        MacroCase{"[@MRECIVED@]", "[34]"}, MacroCase{"[@UPS@]", "[7]"},
        MacroCase{"[@DOWNS@]", "[8]"}, MacroCase{"[@RATIO@]", "[10]"},
        MacroCase{"[@RATIOTYPE@]", "[files only]"}, MacroCase{"[@COMPUTERTYPE@]", "[IBM PC]"},
        MacroCase{"[@TIMEDAY@]", "[90]"}, MacroCase{"[@TOPUPCPS@]", "[3200]"},
        MacroCase{"[@TOPDOWNCPS@]", "[65535]"}, MacroCase{"[@DOWNBDAY@]", "[1000000]"},
        MacroCase{"[@UPK@]", "[-5]"}, MacroCase{"[@DOWNK@]", "[70000]"},
        MacroCase{"[@CALLS@]", "[456]"}, MacroCase{"[@TIMELEFT@]", "[-12]"},
        MacroCase{"[@DATE@]", "[Sun 1996-03-03]"}, MacroCase{"[@TIME@]", "[9:05:07]"},
        MacroCase{"[@NODENR@]", "[3]"}, MacroCase{"[@BAUD@]", "[Local]"},
        MacroCase{"[@MOREOFF@]", "[]"}, MacroCase{"[@MOREON@]", "[]"}, MacroCase{"[@CLS@]", "[]"},
        // Letter case of the name does not matter; nothing else may differ.
        MacroCase{"Hello @username@!", "Hello JOHN DOE!"}, MacroCase{"@UsErNaMe@", "JOHN DOE"},
        MacroCase{"@MRECEIVED@ x", "@MRECEIVED@ x"},
        // Two macros, and text around them kept whole.
        MacroCase{"@USERNAME@ from @LOCATION@", "JOHN DOE from Springfield"},
        MacroCase{"@UPS@@DOWNS@", "78"},
        // The first "@" decides: an unknown name ends the pass.
        MacroCase{"@X0F@USERNAME@", "@X0F@USERNAME@"},
        MacroCase{"mail me@home @USERNAME@", "mail me@home @USERNAME@"},
        MacroCase{"at end @", "at end @"}, MacroCase{"@USERNAME", "@USERNAME"},
        // No closing "@" within 21 characters.
        MacroCase{"@ABCDEFGHIJKLMNOPQRSTU@USERNAME@", "@ABCDEFGHIJKLMNOPQRSTU@USERNAME@"},
        MacroCase{"no macro", "no macro"}),
    CaseTitled());

TEST_F(MacroTest, TimeHasNoLeadingZeroAndDateUsesTheDayName) {
  PcHostSetClock(1996, 3, 6, 13, 45, 0);
  EXPECT_EQ(Expand("@TIME@ @DATE@"), "13:45:00 Wed 1996-03-06");
}

TEST_F(MacroTest, BaudGivesTheDropFileSpeedWithACallerOnLine) {
  DoorState.LocalMode = false;
  EXPECT_EQ(Expand("@BAUD@"), "28800");
}

struct RatioTypeCase {
  uint16_t type;
  const char* word;
};

TEST_F(MacroTest, RatioTypeWordsAndTheNumberOfAnyOtherType) {
  for (RatioTypeCase c : {RatioTypeCase{0, "files+bytes"}, RatioTypeCase{1, "files only"},
                          RatioTypeCase{2, "bytes only"}, RatioTypeCase{3, "disabled"},
                          RatioTypeCase{4, "4"}, RatioTypeCase{65535, "65535"}}) {
    PutU16(DoorState.Drop.bytes, 1155, c.type);
    EXPECT_EQ(Expand("@RATIOTYPE@"), c.word) << c.type;
  }
}

TEST_F(MacroTest, ComputerTypeBeyondTheTableIsEmpty) {
  PutText(DoorState.Config.bytes, 1232 + 16 * 42, "LAST");
  PutU16(DoorState.Drop.bytes, 1159, 42);
  EXPECT_EQ(Expand("[@COMPUTERTYPE@]"), "[LAST]");
  PutU16(DoorState.Drop.bytes, 1159, 43);  // would be the first colour text
  EXPECT_EQ(Expand("[@COMPUTERTYPE@]"), "[]");
}

TEST_F(MacroTest, AFieldLengthByteBeyondItsCapacityIsCut) {
  DoorState.Drop.bytes[0] = 200;  // user name holds 30 characters
  std::memset(DoorState.Drop.bytes + 1, 'N', 30);
  EXPECT_EQ(Expand("@USERNAME@"), std::string(30, 'N'));
}

TEST_F(MacroTest, AValueMayHoldFurtherMacros) {
  PutText(DoorState.Drop.bytes, 0, "@SYSOP@");
  EXPECT_EQ(Expand("Hi @USERNAME@"), "Hi Sys Op");
}

TEST_F(MacroTest, AValueThatHoldsItsOwnMacroStops) {
  PutText(DoorState.Drop.bytes, 0, "@USERNAME@");
  EXPECT_EQ(Expand("Hi @USERNAME@ and @UPS@"), "Hi @USERNAME@ and @UPS@");
  PutText(DoorState.Drop.bytes, 0, "x@USERNAME@");  // grows by one each time
  std::string grown = Expand("@USERNAME@!");
  EXPECT_EQ(grown.size(), 255u);
  EXPECT_EQ(grown.substr(0, 3), "xxx");
  PutText(DoorState.Drop.bytes, 0, "@LOCATION@");  // two that name each other
  PutText(DoorState.Drop.bytes, 31, "@USERNAME@");
  EXPECT_EQ(Expand("@USERNAME@").front(), '@');
}

TEST_F(MacroTest, ALongValueKeepsTheTextAfterItUntil255) {
  PutText(DoorState.Config.bytes, 532, std::string(200, 'S'));
  EXPECT_EQ(Expand("a@SYSOP@bc"), "a" + std::string(200, 'S') + "bc");
  std::string tail(60, 't');
  std::string result = Expand("@SYSOP@" + tail);
  EXPECT_EQ(result, (std::string(200, 'S') + tail).substr(0, 255));
}

TEST_F(MacroTest, ClsClearsTheScreenWhereverItStands) {
  PcConsoleWrite('Z');
  EXPECT_EQ(Expand("Welcome@CLS@"), "Welcome");
  EXPECT_EQ(PcHostScreenChar(1, 1), ' ');
  EXPECT_EQ(PcConsoleColumn(), 1);
}

class BoardStatsTest : public MacroTest {
 protected:
  void MakeBbsDat() {
    door_run::Vxhost(
        {"bbsdat", dir.path() + "/BBS.DAT", "--total-calls", "123456", "--today-calls", "42"});
  }
};

TEST_F(BoardStatsTest, CallsComeFromBbsDatReadEachTime) {
  MakeBbsDat();
  EXPECT_EQ(Expand("@TOTALSCALLS@/@TODAYCALLS@"), "123456/42");
  door_run::Vxhost({"bbsdat", dir.path() + "/BBS.DAT", "--today-calls", "43"});
  EXPECT_EQ(Expand("@TODAYCALLS@"), "43");
}

TEST_F(BoardStatsTest, MissingOrLockedBbsDatGivesEmptyValuesAndTheTextGoesOn) {
  EXPECT_EQ(Expand("[@TOTALSCALLS@][@TODAYCALLS@] @UPS@"), "[][] 7");
  MakeBbsDat();
  int fd = open((dir.path() + "/BBS.DAT").c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  ASSERT_EQ(fcntl(fd, F_OFD_SETLK, &lock), 0);
  EXPECT_EQ(Expand("[@TOTALSCALLS@][@TODAYCALLS@] @UPS@"), "[][] 7");
  close(fd);
  EXPECT_EQ(Expand("[@TODAYCALLS@]"), "[42]");
}

TEST_F(BoardStatsTest, AShortBbsDatIsARunTimeError) {
  dir.Write("BBS.DAT", std::string(10, '\0'));
  EXPECT_EXIT(Expand("@TODAYCALLS@"), ::testing::ExitedWithCode(100), "");
}

class ConferenceTest : public MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    for (const char* name : {"Main", "Second", "Third"})
      door_run::Vxhost({"confer", dir.path() + "/CONFER.CFG", "--name", name});
  }
  std::string NameOf(uint8_t conference) {
    DoorState.Drop.bytes[1315] = conference;
    return Expand("@CONFNAME@");
  }
};

TEST_F(ConferenceTest, ConferencesZeroAndOneShareTheFirstRecord) {
  EXPECT_EQ(NameOf(0), "Main");
  EXPECT_EQ(NameOf(1), "Main");
  EXPECT_EQ(NameOf(2), "Second");
  EXPECT_EQ(NameOf(3), "Third");
}

TEST_F(ConferenceTest, AboveTwoHundredOrWithoutTheFileTheLastNameStays) {
  EXPECT_EQ(NameOf(2), "Second");
  EXPECT_EQ(NameOf(201), "Second");
  std::remove((dir.path() + "/CONFER.CFG").c_str());
  EXPECT_EQ(NameOf(3), "Second");
}

TEST_F(ConferenceTest, ARecordBeyondTheEndIsReadPastEof) {
  EXPECT_EXIT(NameOf(4), ::testing::ExitedWithCode(100), "");
}

}  // namespace

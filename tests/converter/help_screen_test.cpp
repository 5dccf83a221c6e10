// The help screen's text as it goes to the print operations, piece by piece and with every
// blank, and when the help is wanted at all.
#include "converter/screen_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/door_state.h"
#include "door/local_ansi.h"
#include "pc/host/console/console.h"
#include "recording_sink.h"

namespace {

std::vector<PrintedPiece> HelpPieces(const char* firstArgument) {
  RecordingSink recorder;
  PcHostConsoleReset();
  LocalAnsiReset();
  DoorState.AnsiEnabled = false;
  DoorState.LocalMode = true;
  DoorState.CarrierCheck = false;
  ShowHelpScreen(String255(firstArgument), recorder.sink());
  EXPECT_TRUE(DoorState.AnsiEnabled) << firstArgument;
  return RecordingSink::Pieces();
}

const std::vector<PrintedPiece> kLongHelp = {
    {"  This program converts the DSZLOG so that PCE understands what happend during", true},
    {"  a filetransfer! The first 3 parameters are needed. Parameter 4 and 5 are op-", true},
    {"  tional. Parameter 1 is for your nodenumber. Parameter 2 and 3 have to be the", true},
    {"  exact match of the upload- en downloadstring in your DSZx.LOG! Often small", true},
    {"  letters stand for the uploadstring and CAPITAL letters stand for the down-", true},
    {"  loadstring! Remember that if a user uploads, your BBS is DOWNLOADING!", true},
    {"  Parameter 4 and 5 can be used to cut down unwanted cps's so that your bulls", true},
    {"  stay normal. Example of a good syntax: VORTALIX 1 h H 6000 3000. This line", true},
    {"  converts your DSZLOG for node 1 and HydraCom or HS/Link. It also cuts down", true},
    {"  cps's higher than 6000 and brings them back to 3000! Use this COOL tool!", true},
    // One blank, 77 hyphens, one blank: the trailing blank is part of the line.
    {" " + std::string(77, '-') + " ", true},
};
const PrintedPiece kGrey = {"|07", false};
const PrintedPiece kSyntax = {
    "  Syntax: VORTALIX <node> <up> <down> [Max cps] [replacement unwanted cps's]", true};
const PrintedPiece kHelpLine = {"  Help  : VORTALIX -?", true};

TEST(HelpScreenPiecesTest, LongAndShortFormsGoOutLineByLine) {
  std::vector<PrintedPiece> longForm = {kGrey};
  longForm.insert(longForm.end(), kLongHelp.begin(), kLongHelp.end());
  longForm.push_back(kSyntax);
  EXPECT_EQ(HelpPieces("-?"), longForm);

  const std::vector<PrintedPiece> shortForm = {kGrey, kSyntax, kHelpLine};
  for (const char* first : {"/?", "", "1", "-h"}) EXPECT_EQ(HelpPieces(first), shortForm) << first;
}

TEST(HelpScreenPiecesTest, HelpIsWantedOnlyForShortLinesOrAHelpSwitchFirst) {
  EXPECT_TRUE(HelpWanted(0, String255("")));
  EXPECT_TRUE(HelpWanted(2, String255("1")));
  EXPECT_FALSE(HelpWanted(3, String255("1")));
  EXPECT_TRUE(HelpWanted(5, String255("-?")));
  EXPECT_TRUE(HelpWanted(9, String255("/?")));
  for (const char* first : {"?", "-h", "/h", "-?x", " -?", "\\?", "-H"})
    EXPECT_FALSE(HelpWanted(3, String255(first))) << first;
}

}  // namespace

#include "converter/help_screen.h"

#include "door/door_state.h"
#include "door/header_box.h"

namespace {

constexpr char kLongHelpSwitch[] = "-?";
constexpr char kShortHelpSwitch[] = "/?";
constexpr uint16_t kNeededArguments = 3;

constexpr char kHeaderTitle[] = "VORTALIX v1.60      March 2, 1996";
constexpr char kHeaderCredit[] = "(c) 1996 the VORTALIX developers";
static_assert(sizeof kHeaderTitle - 1 == 33, "the header title is 33 characters");
static_assert(sizeof kHeaderCredit - 1 == 32, "the header credit is 32 characters");

constexpr char kLightGrey[] = "|07";

constexpr const char* kLongHelp[] = {
    "  This program converts the DSZLOG so that PCE understands what happend during",
    "  a filetransfer! The first 3 parameters are needed. Parameter 4 and 5 are op-",
    "  tional. Parameter 1 is for your nodenumber. Parameter 2 and 3 have to be the",
    "  exact match of the upload- en downloadstring in your DSZx.LOG! Often small",
    "  letters stand for the uploadstring and CAPITAL letters stand for the down-",
    "  loadstring! Remember that if a user uploads, your BBS is DOWNLOADING!",
    "  Parameter 4 and 5 can be used to cut down unwanted cps's so that your bulls",
    "  stay normal. Example of a good syntax: VORTALIX 1 h H 6000 3000. This line",
    "  converts your DSZLOG for node 1 and HydraCom or HS/Link. It also cuts down",
    "  cps's higher than 6000 and brings them back to 3000! Use this COOL tool!",
    " ----------------------------------------------------------------------------- ",
};

constexpr char kSyntaxLine[] =
    "  Syntax: VORTALIX <node> <up> <down> [Max cps] [replacement unwanted cps's]";
constexpr char kHelpLine[] = "  Help  : VORTALIX -?";

}  // namespace

bool HelpWanted(uint16_t argumentCount, const ShortStringBase& firstArgument) {
  return argumentCount < kNeededArguments || firstArgument.Equals(kLongHelpSwitch) ||
         firstArgument.Equals(kShortHelpSwitch);
}

void ShowHelpScreen(const ShortStringBase& firstArgument, const OutputSink& sink) {
  DoorState.AnsiEnabled = true;
  ShowHeaderBox(ShortString<33>(kHeaderTitle), ShortString<32>(kHeaderCredit));
  sink.print(ShortString<3>(kLightGrey));
  bool longForm = firstArgument.Equals(kLongHelpSwitch);
  if (longForm) {
    for (const char* line : kLongHelp) sink.printLine(String255(line));
  }
  sink.printLine(String255(kSyntaxLine));
  if (!longForm) sink.printLine(String255(kHelpLine));
}

#include "door/switches.h"

#include "door/door_state.h"
#include "door/host_files.h"
#include "door/print.h"
#include "door/upper_text.h"
#include "pc/console.h"
#include "runtime/command_line.h"
#include "runtime/halt.h"
#include "runtime/number_text.h"

namespace {

constexpr uint8_t kFooterLineRun = 25;
// The credit between the footer's two runs of line: the kit's name and version in brackets.
constexpr char kFooterCreditLead[] = "[ The VEZIrU door kit, ";
constexpr char kFooterCreditEnd[] = " ]";
constexpr size_t kFooterCreditLength =
    sizeof(kFooterCreditLead) - 1 + sizeof(kKitVersion) - 1 + sizeof(kFooterCreditEnd) - 1;
static_assert(kFooterCreditLength == 29, "the credit fills the footer to 80 columns");

constexpr const char* kSwitchLines[] = {
    " -A  Force no ANSI color switch",
    " -C  Force no carrier checking switch",
    " -D  Force no direct screen writes switch",
    " -L  Force local mode switch",
    " -N  Node number switch",
    " -T  Time limit override switch",
    " -Q  Local quiet mode switch",
    " -?  This help screen switch",
};

void LineRun(uint8_t count) {
  for (uint8_t i = 0; i < count; ++i) ConsoleText(ShortString<1>(&kLineChar, 1));
}

// -N takes its node digit from the third character; a longer argument is refused.
constexpr uint8_t kNodeSwitchMaxLength = 3;

bool IsSwitch(const ShortStringBase& argument) {
  return argument.Length() >= 2 && (argument.At(0) == '/' || argument.At(0) == '-');
}

char SwitchLetter(const ShortStringBase& argument) {
  return UpperChar(argument.At(1));
}

uint8_t NodeDigit(const ShortStringBase& argument) {
  if (argument.Length() > kNodeSwitchMaxLength) {
    AbortOnArgument(kArgumentErrorLevel, ShortString<1>());
  }
  if (argument.Length() < 3) return 0;
  char digit = argument.At(2);
  return (digit >= '0' && digit <= '9') ? static_cast<uint8_t>(digit - '0') : 0;
}

// The report names the word and its position, since the program's own arguments take the
// first positions and a stray word among the switches is otherwise hard to find.
[[noreturn]] void AbortOnWord(uint16_t position, const ShortStringBase& argument) {
  String255 message("argument ");
  AppendDecimalUnsigned(message, position);
  message.Append(", \"");
  message.Append(argument);
  message.Append("\", is not a switch");
  AbortOnArgument(kArgumentErrorLevel, message);
}

void ActFirstPass(uint16_t position, const ShortStringBase& argument) {
  if (!IsSwitch(argument)) AbortOnWord(position, argument);
  switch (SwitchLetter(argument)) {
    case '?':
      SwitchHelp();
    case 'D':
      PcConsoleSetDirect(false);
      break;
    case 'N':
      DoorState.NodeNumber = NodeDigit(argument);
      break;
    case 'Q':
      DoorState.QuietMode = true;
      break;
    default:
      break;
  }
}

void ActSecondPass(const ShortStringBase& argument) {
  switch (SwitchLetter(argument)) {
    case 'A':
      DoorState.AnsiEnabled = false;
      break;
    case 'C':
      DoorState.CarrierCheck = false;
      break;
    case 'L':
      DoorState.LocalMode = true;
      break;
    case 'T':
      DoorState.TrackTime = false;
      break;
    default:
      break;
  }
}

}  // namespace

void SwitchHelp() {
  ConsoleLine("");
  ConsoleText(" Valid command line switches for all doors written with VEZIrU Version ");
  ConsoleLine(kKitVersion);
  ConsoleLine("");
  for (const char* line : kSwitchLines) ConsoleLine(line);
  ConsoleLine("");
  ConsoleText(" ");
  LineRun(kFooterLineRun);
  ConsoleText(kFooterCreditLead);
  ConsoleText(kKitVersion);
  ConsoleText(kFooterCreditEnd);
  LineRun(kFooterLineRun);
  ConsoleLine("");
  Halt(0);
}

void AbortOnArgument(uint8_t code, const ShortStringBase& message) {
  ConsoleLine("");
  ConsoleText("VEZIrU ");
  ConsoleText(kKitVersion);
  ConsoleLine(": Abnormal termination.");
  ShortString<12> number("ERROR #");
  AppendDecimal(number, code);
  number.Append(' ');
  ConsoleText(number);
  if (!message.Empty()) {
    ConsoleText(message);
    ConsoleLine("");
  }
  if (code == kArgumentErrorLevel) {
    ConsoleLine("Invalid or missing value in -N:x. \"x\" should be 0..9");
  }
  ConsoleLine("");
  ConsoleLine("Use /? or -? for help with command line switches...");
  ConsoleLine("");
  Halt(code);
}

void ParseSwitches() {
  const uint16_t last = ParamCount();
  for (uint16_t i = DoorState.FirstSwitchArg; i <= last; ++i) ActFirstPass(i, ParamStr(i));
  SetBbsDirFromEnvironment();
  ReadDropFile();
  ReadNodeConfig();
  for (uint16_t i = DoorState.FirstSwitchArg; i <= last; ++i) ActSecondPass(ParamStr(i));
}

#include "door/switches.h"

#include "door/door_state.h"
#include "door/host_files.h"
#include "door/switch_help.h"
#include "door/upper_text.h"
#include "pc/console.h"
#include "runtime/command_line.h"
#include "runtime/number_text.h"

namespace {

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

void ParseSwitches() {
  const uint16_t last = ParamCount();
  for (uint16_t i = DoorState.FirstSwitchArg; i <= last; ++i) ActFirstPass(i, ParamStr(i));
  SetBbsDirFromEnvironment();
  ReadDropFile();
  ReadNodeConfig();
  for (uint16_t i = DoorState.FirstSwitchArg; i <= last; ++i) ActSecondPass(ParamStr(i));
}

#include "door/macros.h"

#include "door/clock_text.h"
#include "door/door_state.h"
#include "door/host_files.h"
#include "door/print.h"
#include "door/upper_text.h"
#include "runtime/bytes.h"
#include "runtime/number_text.h"

namespace {

// The @-macro names, each with its closing "@" (the opening one is not part of the name).
enum class Macro : uint8_t {
  UserName,
  Location,
  BoardName,
  Sysop,
  BbsLocation,
  KitVersion,
  SecLevels,
  PhoneNr,
  LastTime,
  LastDate,
  LastConf,
  MPosted,
  MRecived,
  Ups,
  Downs,
  Ratio,
  RatioType,
  ComputerType,
  TimeDay,
  TopUpCps,
  TopDownCps,
  DownBDay,
  UpK,
  DownK,
  ConfName,
  Calls,
  TimeLeft,
  Date,
  Time,
  NodeNr,
  TotalsCalls,
  TodayCalls,
  Baud,
  MoreOff,
  MoreOn,
  Cls,
};

struct MacroName {
  const char* name;
  Macro macro;
};

constexpr MacroName kMacroNames[] = {
    {"USERNAME@", Macro::UserName},
    {"LOCATION@", Macro::Location},
    {"BOARDNAME@", Macro::BoardName},
    {"SYSOP@", Macro::Sysop},
    {"BBSLOCATION@", Macro::BbsLocation},
    {"KITVERSION@", Macro::KitVersion},
    {"SECLEVELS@", Macro::SecLevels},
    {"PHONENR@", Macro::PhoneNr},
    {"LASTTIME@", Macro::LastTime},
    {"LASTDATE@", Macro::LastDate},
    {"LASTCONF@", Macro::LastConf},
    {"MPOSTED@", Macro::MPosted},
    {"MRECIVED@", Macro::MRecived},
    {"UPS@", Macro::Ups},
    {"DOWNS@", Macro::Downs},
    {"RATIO@", Macro::Ratio},
    {"RATIOTYPE@", Macro::RatioType},
    {"COMPUTERTYPE@", Macro::ComputerType},
    {"TIMEDAY@", Macro::TimeDay},
    {"TOPUPCPS@", Macro::TopUpCps},
    {"TOPDOWNCPS@", Macro::TopDownCps},
    {"DOWNBDAY@", Macro::DownBDay},
    {"UPK@", Macro::UpK},
    {"DOWNK@", Macro::DownK},
    {"CONFNAME@", Macro::ConfName},
    {"CALLS@", Macro::Calls},
    {"TIMELEFT@", Macro::TimeLeft},
    {"DATE@", Macro::Date},
    {"TIME@", Macro::Time},
    {"NODENR@", Macro::NodeNr},
    {"TOTALSCALLS@", Macro::TotalsCalls},
    {"TODAYCALLS@", Macro::TodayCalls},
    {"BAUD@", Macro::Baud},
    {"MOREOFF@", Macro::MoreOff},
    {"MOREON@", Macro::MoreOn},
    {"CLS@", Macro::Cls},
};
static_assert(sizeof(kMacroNames) / sizeof(kMacroNames[0]) == 36, "36 macros");

// The longest name looked for after an opening "@".
constexpr uint8_t kMacroNameLimit = 21;

// Words of RatioType 0..3.
constexpr const char* kRatioTypeWords[] = {"files+bytes", "files only", "bytes only", "disabled"};

// A value may hold macros of its own, and the pass starts again from the front after each
// replacement. A 255-character text holds at most 51 macros and every field is short, so
// this many replacements finish any text that does not feed itself (a user named
// @USERNAME@); such a text stops here as it stands.
constexpr uint16_t kReplacementLimit = 255;

const uint8_t* DropBytes() {
  return DoorState.Drop.bytes;
}
const uint8_t* ConfigBytes() {
  return DoorState.Config.bytes;
}

void TextOf(const uint8_t* record, TextField field, String255& value) {
  GetText(record, field, value);
}

void Unsigned16(size_t offset, String255& value) {
  value.Assign(NumberText(GetU16(DropBytes(), offset)));
}

void Signed32(size_t offset, String255& value) {
  value.Assign(NumberText(GetI32(DropBytes(), offset)));
}

void RatioTypeWord(String255& value) {
  uint16_t type = GetU16(DropBytes(), Drop::RatioType);
  if (type < sizeof(kRatioTypeWords) / sizeof(kRatioTypeWords[0])) {
    value.Assign(kRatioTypeWords[type]);
  } else {
    value.Assign(NumberText(type));  // a type the host added: its number
  }
}

void ComputerTypeName(String255& value) {
  uint16_t type = GetU16(DropBytes(), Drop::ComputerType);
  if (type < Config::ComputerTypeNameCount) {
    TextOf(ConfigBytes(), Config::ComputerTypeName(static_cast<uint8_t>(type)), value);
  }
}

// Calls to the board, from BBS.DAT read anew; empty when the file stays locked or absent.
void BbsStat(Macro macro, String255& value) {
  BbsStatsRecord stats;
  if (!ReadBbsStats(stats)) return;
  if (macro == Macro::TotalsCalls) {
    value.Assign(NumberText(GetI32(stats.bytes, BbsStats::BbsTotalCalls)));
  } else {
    value.Assign(NumberText(GetU16(stats.bytes, BbsStats::BbsTodayCalls)));
  }
}

void ConferenceName(String255& value) {
  LoadConference(GetU8(DropBytes(), Drop::CurrentConference));
  TextOf(DoorState.Conference.bytes, Conference::ConfName, value);
}

void MacroValue(Macro macro, String255& value) {
  value.Clear();
  switch (macro) {
    case Macro::UserName:
      return TextOf(DropBytes(), Drop::UserName, value);
    case Macro::Location:
      return TextOf(DropBytes(), Drop::Location, value);
    case Macro::BoardName:
      return TextOf(ConfigBytes(), Config::BoardName, value);
    case Macro::Sysop:
      return TextOf(ConfigBytes(), Config::SysopName, value);
    case Macro::BbsLocation:
      return TextOf(ConfigBytes(), Config::BbsLocation, value);
    case Macro::KitVersion:
      value.Assign(kKitVersion);
      return;
    case Macro::SecLevels:
      return Unsigned16(Drop::SecurityLevel, value);
    case Macro::PhoneNr:
      return TextOf(DropBytes(), Drop::PhoneNumber, value);
    case Macro::LastTime:
      return TextOf(DropBytes(), Drop::LastTime, value);
    case Macro::LastDate:
      return TextOf(DropBytes(), Drop::LastDate, value);
    case Macro::LastConf:
      return Unsigned16(Drop::LastConference, value);
    case Macro::MPosted:
      return Unsigned16(Drop::MsgsPosted, value);
    case Macro::MRecived:
      return Unsigned16(Drop::MsgsReceived, value);
    case Macro::Ups:
      return Unsigned16(Drop::Uploads, value);
    case Macro::Downs:
      return Unsigned16(Drop::Downloads, value);
    case Macro::Ratio:
      return Unsigned16(Drop::Ratio, value);
    case Macro::RatioType:
      return RatioTypeWord(value);
    case Macro::ComputerType:
      return ComputerTypeName(value);
    case Macro::TimeDay:
      return Unsigned16(Drop::TimePerDay, value);
    case Macro::TopUpCps:
      return Unsigned16(Drop::TopUploadCps, value);
    case Macro::TopDownCps:
      return Unsigned16(Drop::TopDownloadCps, value);
    case Macro::DownBDay:
      return Signed32(Drop::DownBytesDay, value);
    case Macro::UpK:
      return Signed32(Drop::UploadKBytes, value);
    case Macro::DownK:
      return Signed32(Drop::DownloadKBytes, value);
    case Macro::ConfName:
      return ConferenceName(value);
    case Macro::Calls:
      return Unsigned16(Drop::TotalCalls, value);
    case Macro::TimeLeft:
      value.Assign(NumberText(GetI16(DropBytes(), Drop::TimeLeft)));
      return;
    case Macro::Date:
      value.Assign(DateText('M'));
      return;
    case Macro::Time:
      value.Assign(TimeText('E'));
      return;
    case Macro::NodeNr:
      value.Assign(NumberText(GetU8(DropBytes(), Drop::NodeNr)));
      return;
    case Macro::TotalsCalls:
    case Macro::TodayCalls:
      return BbsStat(macro, value);
    case Macro::Baud:
      if (DoorState.LocalMode) {
        value.Assign("Local");
      } else {
        Signed32(Drop::Baud, value);
      }
      return;
    case Macro::MoreOff:
    case Macro::MoreOn:
      return;
    case Macro::Cls:
      ClearScreen();
      return;
  }
}

// The macro named right after the "@" at `at`, and the length of its name.
bool FindMacro(const ShortStringBase& text, uint8_t at, Macro& macro, uint8_t& nameLength) {
  String255 name;
  for (uint16_t i = at + 1u; i < text.Length() && name.Length() < kMacroNameLimit; ++i) {
    name.Append(text.At(static_cast<uint8_t>(i)));
    if (text.At(static_cast<uint8_t>(i)) == '@') break;
  }
  String255 upper = UpperText(name);
  for (const MacroName& entry : kMacroNames) {
    if (upper.Equals(entry.name)) {
      macro = entry.macro;
      nameLength = name.Length();
      return true;
    }
  }
  return false;
}

}  // namespace

void ReplaceMacros(ShortStringBase& text) {
  for (uint16_t replaced = 0; replaced < kReplacementLimit; ++replaced) {
    int at = text.Find('@');
    if (at < 0) return;
    Macro macro;
    uint8_t nameLength;
    if (!FindMacro(text, static_cast<uint8_t>(at), macro, nameLength)) return;
    String255 value;
    MacroValue(macro, value);
    String255 rebuilt(text.Data(), static_cast<size_t>(at));
    rebuilt.Append(value);
    size_t after = static_cast<size_t>(at) + 1 + nameLength;
    rebuilt.Append(text.Data() + after, text.Length() - after);
    text.Assign(rebuilt);
  }
}

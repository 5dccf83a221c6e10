// The @-macro names, each with its closing "@" (the opening one is not part of the name).
#pragma once

#include <stdint.h>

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

constexpr char kKitVersion[] = "2.66";

// The door layer's process-wide state, alive from start to exit (defined with the start-up),
// and the constants that the door's parts share.
#pragma once

#include <stdint.h>

#include "comm/port.h"
#include "door/host_files.h"
#include "runtime/halt.h"
#include "runtime/record_file.h"
#include "runtime/short_string.h"

struct DoorStateRecord {
  uint8_t NodeNumber = 0;
  uint8_t FirstSwitchArg = 1;
  bool ExpandMacros = true;
  bool ExpandPipeCodes = true;
  bool ExpandAtCodes = true;
  ShortString<79> BbsDir;
  bool DropFileRead = false;
  bool ConfigRead = false;
  bool TrackTime = true;
  bool AnsiEnabled = false;
  bool LocalMode = true;
  bool CarrierCheck = true;
  bool QuietMode = false;
  int16_t TimeLeftAtStart = 0;
  uint16_t StartHour = 0;
  uint16_t StartMinute = 0;
  uint8_t SavedTextAttr = 0;
  uint8_t SavedVideoMode = 0;
  ExitProcedure SavedExitProc = nullptr;
  PortHandle Port = nullptr;
  bool UartDriver = false;
  RecordFile DropFile;
  RecordFile ConfigFile;
  DropFileRecord Drop{};
  NodeConfigRecord Config{};
  ConferenceRecord Conference{};
};

// Sent to the caller by ClearScreen.
constexpr char kRemoteClsSequence[] = "\x1b[2J";
constexpr uint16_t kPortInputBufferSize = 5000;
constexpr uint16_t kPortOutputBufferSize = 5000;

// The code page 437 horizontal line ("─") of the kit's rules and boxes.
constexpr char kLineChar = '\xC4';

// The door kit's version, as its screens and the KITVERSION@ macro give it.
constexpr char kKitVersion[] = "2.66";

// A run without carrier, at the open or at any output, ends with this level and the
// console's word for it.
constexpr uint8_t kNoCarrierLevel = 99;
constexpr char kNoCarrierText[] = "No carrier...";

extern DoorStateRecord DoorState;

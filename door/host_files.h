// The host's files: their record layouts, the drop file and the node configuration of the
// door's node, read at start and written back at exit, the caller's time left that the
// write-back stores, the conference file and the board statistics.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "runtime/record_file.h"
#include "runtime/short_string.h"

// The host's record layouts: byte arrays with named offsets. Bytes the door does not
// interpret are carried through unchanged.
constexpr uint16_t kDropFileRecordSize = 1704;
constexpr uint16_t kNodeConfigRecordSize = 15211;
constexpr uint16_t kConferenceRecordSize = 718;
constexpr uint16_t kBbsStatsRecordSize = 131;

struct DropFileRecord {
  uint8_t bytes[kDropFileRecordSize];
};
struct NodeConfigRecord {
  uint8_t bytes[kNodeConfigRecordSize];
};
struct ConferenceRecord {
  uint8_t bytes[kConferenceRecordSize];
};
struct BbsStatsRecord {
  uint8_t bytes[kBbsStatsRecordSize];
};
static_assert(sizeof(DropFileRecord) == 1704, "drop file record");
static_assert(sizeof(NodeConfigRecord) == 15211, "node configuration record");
static_assert(sizeof(ConferenceRecord) == 718, "conference record");
static_assert(sizeof(BbsStatsRecord) == 131, "board statistics record");

// A text field: the offset of its length byte and its capacity.
struct TextField {
  size_t offset;
  uint8_t capacity;
};

// The text of a field: as many characters as its length byte says, but never more than
// the field holds.
inline void GetText(const uint8_t* record, TextField field, ShortStringBase& out) {
  uint8_t length = record[field.offset];
  if (length > field.capacity) length = field.capacity;
  out.Assign(reinterpret_cast<const char*>(record + field.offset + 1), length);
}

namespace Drop {
constexpr TextField UserName{0, 30};
constexpr TextField Location{31, 46};
constexpr TextField PhoneNumber{78, 15};
constexpr TextField LastTime{94, 8};
// The host defines the capacities of the open-ended texts; each may use the room up to the
// next field the door reads, which is never less than 255 characters.
constexpr TextField LastDate{103, 255};
constexpr size_t MsgsPosted = 1139;
constexpr size_t MsgsReceived = 1141;
constexpr size_t SecurityLevel = 1143;
constexpr size_t LastConference = 1145;
constexpr size_t TotalCalls = 1147;
constexpr size_t Uploads = 1149;
constexpr size_t Downloads = 1151;
constexpr size_t Ratio = 1153;
constexpr size_t RatioType = 1155;
constexpr size_t ComputerType = 1159;
constexpr size_t TimePerDay = 1161;
constexpr size_t DownBytesDay = 1165;
constexpr size_t UploadKBytes = 1173;
constexpr size_t DownloadKBytes = 1177;
constexpr size_t TopUploadCps = 1260;
constexpr size_t TopDownloadCps = 1262;
constexpr size_t ComPort = 1306;
constexpr size_t Baud = 1307;
constexpr size_t CurrentConference = 1315;
constexpr size_t NodeNr = 1316;
constexpr size_t TimeLeft = 1317;
constexpr size_t AnsiCaller = 1319;
constexpr size_t LocalLogon = 1383;
constexpr size_t PortDriverType = 1384;
}  // namespace Drop

namespace Config {
constexpr TextField BoardName{501, 30};
constexpr TextField SysopName{532, 255};
constexpr size_t ComputerTypeNames = 1232;  // entry i at 1232 + 16 * i
constexpr uint8_t ComputerTypeNameCapacity = 15;
// The entries that fit before BbsColour1.
constexpr uint8_t ComputerTypeNameCount = 43;
constexpr TextField ComputerTypeName(uint8_t index) {
  return TextField{ComputerTypeNames + 16u * index, ComputerTypeNameCapacity};
}
constexpr TextField BbsColour1{1920, 10};
constexpr TextField BbsColour2{1931, 10};
constexpr TextField BbsColour3{1942, 10};
constexpr TextField BbsColour4{1953, 10};
constexpr TextField BbsColour5{3662, 10};
constexpr TextField BbsColour6{3673, 10};
constexpr size_t PortIrq = 5053;
constexpr size_t PortBase = 5054;
constexpr TextField BbsLocation{5271, 255};
}  // namespace Config

namespace Conference {
constexpr TextField ConfName{0, 16};
constexpr TextField ConfPath{17, 255};
constexpr size_t ConfHasMsgBase = 691;
}  // namespace Conference

namespace BbsStats {
constexpr size_t BbsTotalCalls = 0;
constexpr size_t BbsTodayCalls = 17;
}  // namespace BbsStats

static_assert(Config::ComputerTypeNames + 16u * Config::ComputerTypeNameCount <=
                  Config::BbsColour1.offset,
              "computer type names end before the colour texts");
static_assert(Drop::LastDate.offset + 1 + Drop::LastDate.capacity <= Drop::MsgsPosted, "LastDate");
static_assert(Config::SysopName.offset + 1 + Config::SysopName.capacity <=
                  Config::ComputerTypeNames,
              "SysopName");
static_assert(Config::BbsLocation.offset + 1 + Config::BbsLocation.capacity <=
                  kNodeConfigRecordSize,
              "BbsLocation");
static_assert(Conference::ConfPath.offset + 1 + Conference::ConfPath.capacity <=
                  Conference::ConfHasMsgBase,
              "ConfPath");

// The DOS sharing mode of every later record-file open in the program: the access is always
// read/write, the sharing part says what other processes may do while the file is open.
void SetShareMode(bool othersMayRead, bool othersMayWrite);

// Opening a file that another node or the host may hold: this many attempts in a row,
// without pause, stopping at the first success.
constexpr uint8_t kHostFileOpenAttempts = 21;
constexpr uint8_t kBbsStatsOpenAttempts = 101;

// Names `file` and tries to open the existing file with the current share mode.
bool OpenRecordFile(RecordFile& file, const ShortStringBase& path, uint16_t recordSize);
bool OpenRecordFileWithin(RecordFile& file, const ShortStringBase& path, uint16_t recordSize,
                          uint8_t attempts);

// PCEXPRESS with a backslash appended unless empty or already there.
String255 BbsDirFromEnvironment();
// BbsDir from BbsDirFromEnvironment, cut to 79.
void SetBbsDirFromEnvironment();

// BbsDir followed by `stem` and the node digit (PCEDOOR.DA3).
String255 NodeFilePath(const char* stem);
// BbsDir followed by `name`.
String255 BbsFilePath(const char* name);

constexpr char kDropFileStem[] = "PCEDOOR.DA";
constexpr char kNodeConfigStem[] = "EXPRESS.CF";
constexpr char kConferenceFileName[] = "CONFER.CFG";
constexpr char kBbsStatsFileName[] = "BBS.DAT";

// Fill Drop and Config when their files exist and can be opened; a missing or locked
// file leaves DropFileRead or ConfigRead false.
void ReadDropFile();
void ReadNodeConfig();

// Write Drop (with the time left, when tracked) and Config over the first records of their
// files, opened exclusively, when they were read. A file that stayed locked is skipped; a
// failing write or close ends the program with a run-time error.
void WriteBackDropFile();
void WriteBackNodeConfig();

// Fills Conference with the record of conference `number` (0 and 1 both give the first);
// above 200, or with the file missing or locked, Conference keeps its contents.
void LoadConference(uint8_t number);

// Reads the first record of BBS.DAT with the current share mode; false when the file
// cannot be opened.
bool ReadBbsStats(BbsStatsRecord& record);

// The caller's time left, counted down from the drop file's value by the minutes the door
// has run: TimeLeftAtStart less the minutes since StartHour:StartMinute.
int16_t TimeLeftNow();

// The same for given clock times. A time of day before the start means the run has crossed
// midnight, so a day is added to it; seconds play no part. The result wraps as a signed
// 16-bit number.
int16_t TimeLeftAt(int16_t timeLeftAtStart, uint16_t startHour, uint16_t startMinute, uint16_t hour,
                   uint16_t minute);

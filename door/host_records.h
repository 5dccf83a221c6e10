// The host's record layouts: byte arrays with named offsets. Bytes the door does not
// interpret are carried through unchanged.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "runtime/short_string.h"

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

#include "host_field_table.h"

#include "door/host_files.h"

namespace vxhost {

namespace {

HostField Text(RecordKind kind, const char* option, const char* label, TextField field) {
  return HostField{kind, option, label, FieldType::Text, field.offset, field.capacity};
}
HostField Number(RecordKind kind, const char* option, const char* label, FieldType type,
                 size_t offset) {
  return HostField{kind, option, label, type, offset, 0};
}

// The node configuration's ComputerTypeNames: entries of 16 bytes, set by index.
HostField ComputerTypeNames() {
  HostField list = Text(RecordKind::Config, "computer-type-name", "ComputerTypeNames",
                        Config::ComputerTypeName(0));
  list.count = Config::ComputerTypeNameCount;
  list.stride = Config::ComputerTypeName(1).offset - Config::ComputerTypeName(0).offset;
  return list;
}

std::vector<HostField> BuildFields() {
  using K = RecordKind;
  using T = FieldType;
  std::vector<HostField> f = {
      Text(K::Drop, "user-name", "UserName", Drop::UserName),
      Text(K::Drop, "location", "Location", Drop::Location),
      Text(K::Drop, "phone-number", "PhoneNumber", Drop::PhoneNumber),
      Text(K::Drop, "last-time", "LastTime", Drop::LastTime),
      Text(K::Drop, "last-date", "LastDate", Drop::LastDate),
      Number(K::Drop, "msgs-posted", "MsgsPosted", T::U16, Drop::MsgsPosted),
      Number(K::Drop, "msgs-received", "MsgsReceived", T::U16, Drop::MsgsReceived),
      Number(K::Drop, "security-level", "SecurityLevel", T::U16, Drop::SecurityLevel),
      Number(K::Drop, "last-conference", "LastConference", T::U16, Drop::LastConference),
      Number(K::Drop, "total-calls", "TotalCalls", T::U16, Drop::TotalCalls),
      Number(K::Drop, "uploads", "Uploads", T::U16, Drop::Uploads),
      Number(K::Drop, "downloads", "Downloads", T::U16, Drop::Downloads),
      Number(K::Drop, "ratio", "Ratio", T::U16, Drop::Ratio),
      Number(K::Drop, "ratio-type", "RatioType", T::U16, Drop::RatioType),
      Number(K::Drop, "computer-type", "ComputerType", T::U16, Drop::ComputerType),
      Number(K::Drop, "time-per-day", "TimePerDay", T::U16, Drop::TimePerDay),
      Number(K::Drop, "down-bytes-day", "DownBytesDay", T::I32, Drop::DownBytesDay),
      Number(K::Drop, "upload-kbytes", "UploadKBytes", T::I32, Drop::UploadKBytes),
      Number(K::Drop, "download-kbytes", "DownloadKBytes", T::I32, Drop::DownloadKBytes),
      Number(K::Drop, "top-upload-cps", "TopUploadCps", T::U16, Drop::TopUploadCps),
      Number(K::Drop, "top-download-cps", "TopDownloadCps", T::U16, Drop::TopDownloadCps),
      Number(K::Drop, "com-port", "ComPort", T::U8, Drop::ComPort),
      Number(K::Drop, "baud", "Baud", T::I32, Drop::Baud),
      Number(K::Drop, "conference", "CurrentConference", T::U8, Drop::CurrentConference),
      Number(K::Drop, "node-nr", "NodeNr", T::U8, Drop::NodeNr),
      Number(K::Drop, "time-left", "TimeLeft", T::I16, Drop::TimeLeft),
      Number(K::Drop, "ansi", "AnsiCaller", T::U8, Drop::AnsiCaller),
      Number(K::Drop, "local-logon", "LocalLogon", T::U8, Drop::LocalLogon),
      Number(K::Drop, "port-driver", "PortDriverType", T::U8, Drop::PortDriverType),

      Text(K::Config, "board-name", "BoardName", Config::BoardName),
      Text(K::Config, "sysop", "SysopName", Config::SysopName),
      Text(K::Config, "colour1", "BbsColour1", Config::BbsColour1),
      Text(K::Config, "colour2", "BbsColour2", Config::BbsColour2),
      Text(K::Config, "colour3", "BbsColour3", Config::BbsColour3),
      Text(K::Config, "colour4", "BbsColour4", Config::BbsColour4),
      Text(K::Config, "colour5", "BbsColour5", Config::BbsColour5),
      Text(K::Config, "colour6", "BbsColour6", Config::BbsColour6),
      Number(K::Config, "port-irq", "PortIrq", T::U8, Config::PortIrq),
      Number(K::Config, "port-base", "PortBase", T::U16, Config::PortBase),
      Text(K::Config, "bbs-location", "BbsLocation", Config::BbsLocation),
      ComputerTypeNames(),

      Text(K::Conference, "name", "ConfName", Conference::ConfName),
      Text(K::Conference, "path", "ConfPath", Conference::ConfPath),
      Number(K::Conference, "msg-base", "ConfHasMsgBase", T::U8, Conference::ConfHasMsgBase),

      Number(K::BbsStats, "total-calls", "BbsTotalCalls", T::I32, BbsStats::BbsTotalCalls),
      Number(K::BbsStats, "today-calls", "BbsTodayCalls", T::U16, BbsStats::BbsTodayCalls),
  };
  return f;
}

}  // namespace

const std::vector<HostField>& HostFields() {
  static const std::vector<HostField> fields = BuildFields();
  return fields;
}

size_t RecordSize(RecordKind kind) {
  switch (kind) {
    case RecordKind::Drop:
      return kDropFileRecordSize;
    case RecordKind::Config:
      return kNodeConfigRecordSize;
    case RecordKind::Conference:
      return kConferenceRecordSize;
    case RecordKind::BbsStats:
      return kBbsStatsRecordSize;
  }
  return 0;
}

const char* RecordName(RecordKind kind) {
  switch (kind) {
    case RecordKind::Drop:
      return "drop file";
    case RecordKind::Config:
      return "node configuration";
    case RecordKind::Conference:
      return "conference";
    case RecordKind::BbsStats:
      return "board statistics";
  }
  return "";
}

const HostField* FindField(RecordKind kind, const std::string& option) {
  for (const HostField& field : HostFields()) {
    if (field.kind == kind && option == field.option) return &field;
  }
  return nullptr;
}

HostField ListEntry(const HostField& list, uint8_t index) {
  HostField entry = list;
  entry.offset = list.offset + list.stride * index;
  entry.count = 1;
  entry.stride = 0;
  return entry;
}

}  // namespace vxhost

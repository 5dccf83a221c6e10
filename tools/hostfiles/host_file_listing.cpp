#include "host_file_listing.h"

#include <cctype>

#include "host_field_text.h"
#include "host_file_io.h"
#include "tools/exit_code.h"

namespace vxhost {

namespace {

std::string UpperName(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return name;
}

// Every field of the record; of a list, the entries that are not empty, by index.
void ShowRecord(const std::vector<uint8_t>& record, RecordKind kind, std::string* out) {
  for (const HostField& field : HostFields()) {
    if (field.kind != kind) continue;
    if (field.count == 1) {
      *out += std::string("  ") + field.label + ": " + FieldText(record, 0, field) + "\n";
      continue;
    }
    for (uint8_t i = 0; i < field.count; ++i) {
      const HostField entry = ListEntry(field, i);
      if (record[entry.offset] == 0) continue;
      *out += std::string("  ") + field.label + "[" + std::to_string(i) +
              "]: " + FieldText(record, 0, entry) + "\n";
    }
  }
}

}  // namespace

bool KindFromName(const std::string& path, RecordKind* kind) {
  std::string name = UpperName(path);
  auto starts = [&](const char* stem) { return name.rfind(stem, 0) == 0; };
  if (starts("PCEDOOR.DA"))
    *kind = RecordKind::Drop;
  else if (starts("EXPRESS.CF"))
    *kind = RecordKind::Config;
  else if (name == "CONFER.CFG")
    *kind = RecordKind::Conference;
  else if (name == "BBS.DAT")
    *kind = RecordKind::BbsStats;
  else
    return false;
  return true;
}

bool ShowFile(const std::string& path, std::string* out, Failure* failure) {
  RecordKind kind;
  if (!KindFromName(path, &kind)) {
    *failure = {ToolExitCode::Usage, path +
                                         ": not a host file name (PCEDOOR.DA*, EXPRESS.CF*, "
                                         "CONFER.CFG, BBS.DAT)"};
    return false;
  }
  const size_t size = RecordSize(kind);
  HostFile file;
  if (!file.Open(path, size) || !file.Exists()) {
    *failure = {ToolExitCode::BadFile, path + ": cannot be read"};
    return false;
  }
  const uint64_t length = file.Length();
  *out += path + ": " + RecordName(kind) + ", " + std::to_string(length) + " bytes";
  if (!file.Regular()) *out += " read (not a regular file: one record at most)";
  if (length < size)
    *out += " (shorter than a record of " + std::to_string(size) + "; the rest reads as 0)";
  *out += "\n";
  uint64_t records = kind == RecordKind::Conference ? (length + size - 1) / size : 1;
  if (records == 0) records = 1;
  std::vector<uint8_t> record;
  for (uint64_t r = 0; r < records; ++r) {
    if (!file.ReadRecord(r * size, size, &record)) {
      *failure = {ToolExitCode::BadFile, path + ": cannot be read"};
      return false;
    }
    if (kind == RecordKind::Conference) *out += " record " + std::to_string(r) + ":\n";
    ShowRecord(record, kind, out);
  }
  return true;
}

}  // namespace vxhost

// vxhost's commands: make or change the records of a host file, show files.
#include "host_file_command.h"

#include <algorithm>
#include <cstdint>

#include "host_field_table.h"
#include "host_file_help.h"
#include "host_file_io.h"
#include "host_file_listing.h"
#include "host_file_options.h"

namespace vxhost {

namespace {

// Makes or changes one record of a file.
bool EditFile(const std::string& path, RecordKind kind, Changes changes, bool recordOption,
              Failure* failure) {
  std::string text;
  long sizeLimit = -1;
  if (TakeOption(&changes, "size", &text) && !ParseCount("size", text, &sizeLimit, failure))
    return false;
  long record = -1;
  if (recordOption && TakeOption(&changes, "record", &text) &&
      !ParseCount("record", text, &record, failure))
    return false;
  const size_t size = RecordSize(kind);
  HostFile file;
  if (!file.Open(path, size)) {
    *failure = {ExitCode::BadFile, path + ": cannot be read"};
    return false;
  }
  uint64_t base = 0;
  if (recordOption)
    base = (record < 0 ? file.Length() / size : static_cast<uint64_t>(record)) * size;
  std::vector<uint8_t> bytes;
  if (!file.ReadRecord(base, size, &bytes)) {
    *failure = {ExitCode::BadFile, path + ": cannot be read"};
    return false;
  }
  if (!ApplyChanges(bytes, 0, kind, changes, failure)) return false;
  const uint64_t length = sizeLimit >= 0 ? static_cast<uint64_t>(sizeLimit)
                                         : std::max<uint64_t>(file.Length(), base + size);
  if (!file.Write(base, bytes, length)) {
    const std::string cause = DirectoryProblem(path);
    *failure = {ExitCode::BadFile,
                path + ": cannot be written" + (cause.empty() ? "" : ": " + cause)};
    return false;
  }
  return true;
}

bool RunCommand(const std::vector<std::string>& args, std::string* out, Failure* failure) {
  const std::string& command = args[0];
  if (command == "show") {
    if (args.size() < 2) {
      *failure = {ExitCode::Usage, "show wants a file"};
      return false;
    }
    for (size_t i = 1; i < args.size(); ++i) {
      if (!ShowFile(args[i], out, failure)) return false;
    }
    return true;
  }
  if (command == "node") {
    if (args.size() < 3 || args[2].size() != 1 || args[2][0] < '0' || args[2][0] > '9') {
      *failure = {ExitCode::Usage, "node wants a directory and a node digit 0..9"};
      return false;
    }
    Changes all, drop, config;
    if (!ParseOptions(args, 3, &all, failure)) return false;
    for (const auto& change : all) {
      if (FindField(RecordKind::Drop, change.first) != nullptr) {
        drop.push_back(change);
      } else if (FindField(RecordKind::Config, change.first) != nullptr) {
        config.push_back(change);
      } else {
        *failure = {ExitCode::Usage, "--" + change.first +
                                         " is not a field of the drop file or the node "
                                         "configuration (see vxhost --help)"};
        return false;
      }
    }
    std::string dir = args[1].empty() || args[1].back() == '/' ? args[1] : args[1] + "/";
    return EditFile(dir + "PCEDOOR.DA" + args[2], RecordKind::Drop, drop, false, failure) &&
           EditFile(dir + "EXPRESS.CF" + args[2], RecordKind::Config, config, false, failure);
  }
  struct {
    const char* name;
    RecordKind kind;
  } const kinds[] = {{"drop", RecordKind::Drop},
                     {"config", RecordKind::Config},
                     {"confer", RecordKind::Conference},
                     {"bbsdat", RecordKind::BbsStats}};
  for (const auto& k : kinds) {
    if (command != k.name) continue;
    if (args.size() < 2) {
      *failure = {ExitCode::Usage, command + " wants a file"};
      return false;
    }
    Changes changes;
    if (!ParseOptions(args, 2, &changes, failure)) return false;
    return EditFile(args[1], k.kind, changes, k.kind == RecordKind::Conference, failure);
  }
  *failure = {ExitCode::Usage, "unknown command \"" + command + "\" (see vxhost --help)"};
  return false;
}

}  // namespace

int RunVxhost(const std::vector<std::string>& args, std::string* out, std::string* err) {
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    *(args.empty() ? err : out) += HelpText();
    return args.empty() ? ExitCode::Usage : ExitCode::Ok;
  }
  Failure failure{ExitCode::Ok, ""};
  const bool ok = RunCommand(args, out, &failure);
  if (ok) return ExitCode::Ok;
  *err += "vxhost: " + failure.message + "\n";
  return failure.code;
}

}  // namespace vxhost

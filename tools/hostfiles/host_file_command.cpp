#include "host_file_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "door/host_records.h"
#include "host_field_table.h"
#include "host_field_text.h"

namespace vxhost {

namespace {

constexpr char kUsage[] =
    "usage: vxhost node DIR N [FIELD OPTIONS]   make or change PCEDOOR.DA<N> and EXPRESS.CF<N>\n"
    "       vxhost drop FILE [--size BYTES] [DROP OPTIONS]\n"
    "       vxhost config FILE [--size BYTES] [CONFIG OPTIONS]\n"
    "       vxhost confer FILE [--record R] [CONFERENCE OPTIONS]\n"
    "       vxhost bbsdat FILE [BBS.DAT OPTIONS]\n"
    "       vxhost show FILE...\n"
    "\n"
    "A file that exists is changed field by field; every other byte stays as it is. A new\n"
    "file starts as one record of zero bytes. --size cuts or pads the file to BYTES (for a\n"
    "file shorter than a record). confer changes record R (from 0; default: a new record at\n"
    "the end); conference 0 and 1 read record 0, conference n record n-1.\n"
    "Texts are code page 437 bytes: \\xNN is any byte, \\e is ESC, \\\\ is one backslash;\n"
    "any other backslash is itself (C:\\PCE\\).\n"
    "show picks the layout from the name: PCEDOOR.DA*, EXPRESS.CF*, CONFER.CFG, BBS.DAT.\n";

struct Failure {
  int code;
  std::string message;
};

// A file that cannot be opened counts as missing; a read error (a directory) is false. Read
// with stdio: a stream's read error throws, which would end the program.
bool ReadFile(const std::string& path, std::vector<uint8_t>* bytes, bool* exists) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  *exists = file != nullptr;
  if (file == nullptr) return true;
  bytes->clear();
  uint8_t buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    bytes->insert(bytes->end(), buffer, buffer + got);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  return !failed;
}

// Writes all the bytes and closes `fd`; false when any of it failed.
bool WriteAllAndClose(int fd, const std::vector<uint8_t>& bytes) {
  bool written = true;
  for (size_t done = 0; written && done < bytes.size();) {
    const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) written = false;
    if (put > 0) done += static_cast<size_t>(put);
  }
  return close(fd) == 0 && written;
}

// A regular file is written as a new file beside it, which then takes its place, so that
// a failed write (a full disk) leaves it as it was; it keeps its permissions, a symbolic
// link its link, and a file that may not be written stays unwritten. Where no file can be
// made beside it (a directory without write permission, a device), it is written in place.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  char resolved[PATH_MAX];
  const std::string target = realpath(path.c_str(), resolved) != nullptr ? resolved : path;
  struct stat info;
  const bool exists = stat(target.c_str(), &info) == 0;
  if (exists && access(target.c_str(), W_OK) != 0) return false;
  const std::string fresh = target + ".vxhost-new";
  const mode_t mode = exists ? (info.st_mode & 07777) : 0666;
  const int fd = !exists || S_ISREG(info.st_mode)
                     ? open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode)
                     : -1;
  if (fd < 0) {
    const int direct = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    return direct >= 0 && WriteAllAndClose(direct, bytes);
  }
  const bool moded = !exists || fchmod(fd, mode) == 0;  // the mode as it was, whatever the umask
  const bool written = WriteAllAndClose(fd, bytes);
  if (moded && written && rename(fresh.c_str(), target.c_str()) == 0) return true;
  unlink(fresh.c_str());
  return false;
}

std::string UpperName(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return name;
}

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

// One record's worth of field changes: the options and values, in order.
using Changes = std::vector<std::pair<std::string, std::string>>;

bool ApplyChanges(std::vector<uint8_t>& bytes, size_t base, RecordKind kind, const Changes& changes,
                  Failure* failure) {
  for (const auto& change : changes) {
    std::string error;
    if (kind == RecordKind::Config && change.first == "computer-type-name") {
      size_t eq = change.second.find('=');
      long index = -1;
      // strtol, not stoi: a long run of digits is out of range, not an uncaught exception.
      if (eq != std::string::npos && eq > 0 &&
          change.second.find_first_not_of("0123456789") == eq) {
        index = std::strtol(change.second.substr(0, eq).c_str(), nullptr, 10);
      }
      if (index < 0 || index >= Config::ComputerTypeNameCount) {
        *failure = {ExitCode::Usage, "--computer-type-name wants I=TEXT with I from 0 to " +
                                         std::to_string(Config::ComputerTypeNameCount - 1)};
        return false;
      }
      TextField field = Config::ComputerTypeName(static_cast<uint8_t>(index));
      HostField entry{kind,         "computer-type-name", "ComputerTypeName", FieldType::Text,
                      field.offset, field.capacity};
      if (!SetField(bytes, base, entry, change.second.substr(eq + 1), &error)) {
        *failure = {ExitCode::Usage, error};
        return false;
      }
      continue;
    }
    const HostField* field = FindField(kind, change.first);
    if (field == nullptr) {
      *failure = {ExitCode::Usage, "--" + change.first + " is not a field of the " +
                                       RecordName(kind) + " (see vxhost --help)"};
      return false;
    }
    if (!SetField(bytes, base, *field, change.second, &error)) {
      *failure = {ExitCode::Usage, error};
      return false;
    }
  }
  return true;
}

// Splits "--name value" pairs, in order.
bool ParseOptions(const std::vector<std::string>& args, size_t from, Changes* changes,
                  Failure* failure) {
  for (size_t i = from; i < args.size(); i += 2) {
    if (args[i].rfind("--", 0) != 0 || args[i].size() < 3) {
      *failure = {ExitCode::Usage, "\"" + args[i] + "\" is not an option"};
      return false;
    }
    if (i + 1 >= args.size()) {
      *failure = {ExitCode::Usage, args[i] + " wants a value"};
      return false;
    }
    changes->emplace_back(args[i].substr(2), args[i + 1]);
  }
  return true;
}

bool TakeOption(Changes* changes, const std::string& name, std::string* value) {
  bool found = false;
  for (auto it = changes->begin(); it != changes->end();) {
    if (it->first == name) {
      *value = it->second;
      found = true;
      it = changes->erase(it);
    } else {
      ++it;
    }
  }
  return found;
}

bool ParseCount(const std::string& option, const std::string& text, long* value, Failure* failure) {
  char* end = nullptr;
  long n = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || n < 0 || n > 1000000) {
    *failure = {ExitCode::Usage, "--" + option + " wants a count, not \"" + text + "\""};
    return false;
  }
  *value = n;
  return true;
}

// Makes or changes one record of a file.
bool EditFile(const std::string& path, RecordKind kind, Changes changes, bool recordOption,
              Failure* failure) {
  std::vector<uint8_t> bytes;
  bool exists = false;
  if (!ReadFile(path, &bytes, &exists)) {
    *failure = {ExitCode::BadFile, path + ": cannot be read"};
    return false;
  }
  const size_t size = RecordSize(kind);
  std::string text;
  long sizeLimit = -1;
  if (TakeOption(&changes, "size", &text) && !ParseCount("size", text, &sizeLimit, failure))
    return false;
  long record = -1;
  if (recordOption && TakeOption(&changes, "record", &text) &&
      !ParseCount("record", text, &record, failure))
    return false;
  size_t base = 0;
  if (recordOption) {
    if (record < 0) record = exists ? static_cast<long>(bytes.size() / size) : 0;
    base = static_cast<size_t>(record) * size;
  }
  if (bytes.size() < base + size) bytes.resize(base + size, 0);
  if (!ApplyChanges(bytes, base, kind, changes, failure)) return false;
  if (sizeLimit >= 0) bytes.resize(static_cast<size_t>(sizeLimit), 0);
  if (!WriteFile(path, bytes)) {
    *failure = {ExitCode::BadFile, path + ": cannot be written"};
    return false;
  }
  return true;
}

void ShowRecord(const std::vector<uint8_t>& bytes, size_t base, RecordKind kind,
                std::ostringstream& out) {
  for (const HostField& field : HostFields()) {
    if (field.kind != kind) continue;
    out << "  " << field.label << ": " << FieldText(bytes, base, field) << "\n";
  }
  if (kind != RecordKind::Config) return;
  for (uint8_t i = 0; i < Config::ComputerTypeNameCount; ++i) {
    TextField name = Config::ComputerTypeName(i);
    HostField entry{kind, "", "", FieldType::Text, name.offset, name.capacity};
    if (bytes[base + name.offset] == 0) continue;
    out << "  ComputerTypeNames[" << int(i) << "]: " << FieldText(bytes, base, entry) << "\n";
  }
}

bool Show(const std::string& path, std::ostringstream& out, Failure* failure) {
  RecordKind kind;
  if (!KindFromName(path, &kind)) {
    *failure = {ExitCode::Usage, path +
                                     ": not a host file name (PCEDOOR.DA*, EXPRESS.CF*, "
                                     "CONFER.CFG, BBS.DAT)"};
    return false;
  }
  std::vector<uint8_t> bytes;
  bool exists = false;
  if (!ReadFile(path, &bytes, &exists) || !exists) {
    *failure = {ExitCode::BadFile, path + ": cannot be read"};
    return false;
  }
  const size_t size = RecordSize(kind);
  const size_t fileSize = bytes.size();
  out << path << ": " << RecordName(kind) << ", " << fileSize << " bytes";
  if (fileSize < size) out << " (shorter than a record of " << size << "; the rest reads as 0)";
  out << "\n";
  size_t records = kind == RecordKind::Conference ? (fileSize + size - 1) / size : 1;
  if (records == 0) records = 1;
  bytes.resize(records * size, 0);
  for (size_t r = 0; r < records; ++r) {
    if (kind == RecordKind::Conference) out << " record " << r << ":\n";
    ShowRecord(bytes, r * size, kind, out);
  }
  return true;
}

bool RunCommand(const std::vector<std::string>& args, std::ostringstream& out, Failure* failure) {
  const std::string& command = args[0];
  if (command == "show") {
    if (args.size() < 2) {
      *failure = {ExitCode::Usage, "show wants a file"};
      return false;
    }
    for (size_t i = 1; i < args.size(); ++i) {
      if (!Show(args[i], out, failure)) return false;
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
      } else if (FindField(RecordKind::Config, change.first) != nullptr ||
                 change.first == "computer-type-name") {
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

// The field options of every record kind, from the field table, so the help never
// leaves one out.
std::string FieldOptionsHelp() {
  std::ostringstream help;
  const RecordKind kinds[] = {RecordKind::Drop, RecordKind::Config, RecordKind::Conference,
                              RecordKind::BbsStats};
  for (RecordKind kind : kinds) {
    help << "\n" << RecordName(kind) << " options:\n";
    for (const HostField& field : HostFields()) {
      if (field.kind != kind) continue;
      std::string option = std::string("  --") + field.option;
      option += field.type == FieldType::Text ? " TEXT" : " N";
      help << option;
      for (size_t column = option.size(); column < 30; ++column) help << ' ';
      help << field.label << "\n";
    }
    if (kind == RecordKind::Config) {
      help << "  --computer-type-name I=TEXT ComputerTypeNames entry I (from 0)\n";
    }
  }
  return help.str();
}

}  // namespace

int RunVxhost(const std::vector<std::string>& args, std::string* out, std::string* err) {
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    *(args.empty() ? err : out) += kUsage + FieldOptionsHelp();
    return args.empty() ? ExitCode::Usage : ExitCode::Ok;
  }
  std::ostringstream listing;
  Failure failure{ExitCode::Ok, ""};
  bool ok = RunCommand(args, listing, &failure);
  *out += listing.str();
  if (ok) return ExitCode::Ok;
  *err += "vxhost: " + failure.message + "\n";
  return failure.code;
}

}  // namespace vxhost

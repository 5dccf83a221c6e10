#include "host_file_options.h"

#include "host_field_text.h"
#include "tools/exit_code.h"

namespace vxhost {

namespace {

// The largest --size or --record.
constexpr long long kMostCount = 1000000;

}  // namespace

bool ParseOptions(const std::vector<std::string>& args, size_t from, Changes* changes,
                  Failure* failure) {
  for (size_t i = from; i < args.size(); i += 2) {
    if (args[i].rfind("--", 0) != 0 || args[i].size() < 3) {
      *failure = {ToolExitCode::Usage, "\"" + args[i] + "\" is not an option"};
      return false;
    }
    if (i + 1 >= args.size()) {
      *failure = {ToolExitCode::Usage, args[i] + " wants a value"};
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
  long long n = 0;
  std::string ignored;
  // A count has no sign, not even on "-0".
  if (text.rfind('-', 0) == 0 || !ParseNumber(text, 0, kMostCount, &n, &ignored)) {
    *failure = {ToolExitCode::Usage, "--" + option + " wants a count, not \"" + text + "\""};
    return false;
  }
  *value = static_cast<long>(n);
  return true;
}

bool ApplyChanges(std::vector<uint8_t>& bytes, size_t base, RecordKind kind, const Changes& changes,
                  Failure* failure) {
  for (const auto& change : changes) {
    const HostField* field = FindField(kind, change.first);
    if (field == nullptr) {
      *failure = {ToolExitCode::Usage, "--" + change.first + " is not a field of the " +
                                           RecordName(kind) + " (see vxhost --help)"};
      return false;
    }
    std::string error;
    if (!SetField(bytes, base, *field, change.second, &error)) {
      *failure = {ToolExitCode::Usage, error};
      return false;
    }
  }
  return true;
}

}  // namespace vxhost

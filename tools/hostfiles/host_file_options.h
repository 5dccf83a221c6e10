// vxhost's options: "--name value" pairs in order, the command's own options taken out of
// them, and the rest applied to a record as field changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host_field_table.h"

namespace vxhost {

// What went wrong, with the exit level it gives.
struct Failure {
  int code;
  std::string message;
};

// One record's worth of field changes: the options (without "--") and values, in order.
using Changes = std::vector<std::pair<std::string, std::string>>;

// Splits the "--name value" pairs of args[from...].
bool ParseOptions(const std::vector<std::string>& args, size_t from, Changes* changes,
                  Failure* failure);

// Takes every `name` out of `changes`; `*value` is the last one's value. False when there
// is none.
bool TakeOption(Changes* changes, const std::string& name, std::string* value);

// A decimal count from 0 to 1000000 for option `option`.
bool ParseCount(const std::string& option, const std::string& text, long* value, Failure* failure);

// Applies `changes` to the record of `kind` at `base` of `bytes`.
bool ApplyChanges(std::vector<uint8_t>& bytes, size_t base, RecordKind kind, const Changes& changes,
                  Failure* failure);

}  // namespace vxhost

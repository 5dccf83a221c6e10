// The fields of the host's records that the door reads, by record kind, with the option
// name that sets them and the label under which they are shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vxhost {

enum class RecordKind { Drop, Config, Conference, BbsStats };

enum class FieldType { Text, U8, U16, I16, I32 };

struct HostField {
  RecordKind kind;
  const char* option;  // without the leading "--"
  const char* label;
  FieldType type;
  size_t offset;
  uint8_t capacity;   // text fields only
  uint8_t count = 1;  // a list of entries (set with "I=VALUE"), or 1 for one field
  size_t stride = 0;  // bytes from one entry of a list to the next
};

const std::vector<HostField>& HostFields();
size_t RecordSize(RecordKind kind);
const char* RecordName(RecordKind kind);

// The field of `kind` set by option `option`, or nullptr.
const HostField* FindField(RecordKind kind, const std::string& option);

// Entry `index` (below list.count) of a list of fields, as a field of its own.
HostField ListEntry(const HostField& list, uint8_t index);

}  // namespace vxhost

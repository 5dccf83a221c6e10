#include "converter/protocol_table.h"

namespace {

constexpr bool NamesAreFull() {
  for (const ProtocolTableRow& row : ProtocolTable) {
    uint8_t length = 0;
    while (row.Name[length] != '\0') ++length;
    if (length != kProtocolNameLength) return false;
  }
  return sizeof kUnknownProtocol - 1 == kProtocolNameLength;
}
static_assert(NamesAreFull(), "every protocol name is 24 characters");

}  // namespace

const char* ProtocolName(const ShortStringBase& upCode) {
  for (const ProtocolTableRow& row : ProtocolTable) {
    if (upCode.Equals(row.UpCode)) return row.Name;
  }
  return kUnknownProtocol;
}

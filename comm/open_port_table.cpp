#include "comm/open_port_table.h"

PortHandle OpenPortTable[kOpenPortEntries] = {};

uint8_t OpenPortFreeEntry(uint8_t first) {
  for (uint8_t entry = first; entry >= 1 && entry <= kOpenPortEntries; ++entry)
    if (OpenPortTable[entry - 1] == nullptr) return entry;
  return 0;
}

PortHandle& OpenPortEntry(uint8_t entry) {
  return OpenPortTable[entry - 1];
}

void OpenPortTableClear() {
  for (PortHandle& handle : OpenPortTable) handle = nullptr;
}

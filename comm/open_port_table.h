// The table of open ports: entries 1..36, each a handle or empty. The UART driver takes
// entries from 1 (its eight interrupt entry points find their ports in entries 1..8), the
// FOSSIL driver from 9.
#pragma once

#include <stdint.h>

#include "comm/port_record.h"

constexpr uint8_t kOpenPortEntries = 36;
constexpr uint8_t kFirstUartEntry = 1;
constexpr uint8_t kFirstFossilEntry = 9;

// Entry n is OpenPortTable[n - 1].
extern PortHandle OpenPortTable[kOpenPortEntries];

// The lowest free entry from `first`; 0 when every one is taken.
uint8_t OpenPortFreeEntry(uint8_t first);
PortHandle& OpenPortEntry(uint8_t entry);
void OpenPortTableClear();

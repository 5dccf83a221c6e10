// The COM address table: the base address, IRQ and vector of each of the eight COM ports,
// the choice of COM3's and COM4's addresses at the open, and the PS/2 test that the choice
// takes.
#pragma once

#include <stdint.h>

#include "comm/port_record.h"

struct ComAddressRow {
  uint16_t Base;
  uint8_t Irq;
  uint8_t Vector;
};

constexpr uint8_t kComPorts = 8;

// One row per ComIndex; changed by PortSetComAddress and the COM3/COM4 choice of the open.
struct ComAddressTableRecord {
  ComAddressRow Rows[kComPorts];
};
extern ComAddressTableRecord ComAddressTable;

// Which address set COM3 and COM4 take at open.
namespace Com34 {
constexpr uint8_t AlwaysPs2 = 0;
constexpr uint8_t AlwaysAt = 1;
constexpr uint8_t ByMachine = 2;  // PS/2 on a PS/2 machine, AT otherwise
constexpr uint8_t Keep = 3;       // set by PortSetComAddress for COM3 or COM4
}  // namespace Com34
extern uint8_t Com34Mode;

// The address table and Com34Mode as at start-up.
void ComAddressTableReset();
// The row that PortOpen of `index` (0..7) will use: for COM3 and COM4 the set that
// Com34Mode chooses, so that the door's steps before the open probe the same UART.
ComAddressRow ComAddressForOpen(ComIndex index);
// True on a PS/2: by the BIOS model byte and the system configuration table.
bool IsPs2Machine();

// The driver's SetComAddress slot: the row of `index` takes the base, IRQ and vector given
// (0 keeps a value; a vector or IRQ given alone brings the other with it), and COM3 or COM4
// keep their row at the open from then on.
void UartSetComAddress(ComIndex index, uint16_t base, uint8_t irq, uint8_t vector);

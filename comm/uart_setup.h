// The UART driver's set-up half: the COM address table, the UART probes and FIFO control,
// the save and restore of a UART as found, open and close, interrupts on and off, the line
// settings and DTR/RTS. The moving half is in uart_data_path.h and uart_interrupt.h.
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

// UartProbeType's results.
namespace UartType {
constexpr uint8_t None = 0;
constexpr uint8_t U8250B = 1;
constexpr uint8_t U16450 = 2;  // also the 8250A
constexpr uint8_t U16550 = 3;
constexpr uint8_t U16550A = 4;
}  // namespace UartType

// The address table and Com34Mode as at start-up.
void ComAddressTableReset();
// The row that PortOpen of `index` (0..7) will use: for COM3 and COM4 the set that
// Com34Mode chooses, so that the door's steps before the open probe the same UART.
ComAddressRow ComAddressForOpen(ComIndex index);
// True on a PS/2: by the BIOS model byte and the system configuration table.
bool IsPs2Machine();

// The receive trigger levels that UartSetFifo tells apart.
namespace FifoTrigger {
constexpr uint8_t Level4 = 4;
constexpr uint8_t Level8 = 8;
constexpr uint8_t Level14 = 14;
}  // namespace FifoTrigger

uint8_t UartProbeType(uint16_t base, bool checkPresence);
bool UartFifoEnabled(uint16_t base);
void UartSetFifo(uint16_t base, bool enable, uint8_t triggerLevel);

// Fills every slot of PortDriverTable with the UART driver's operations.
void InstallUartDriver();
// The driver's own start-up: its eight interrupt entry points, all free.
void UartDriverStart();

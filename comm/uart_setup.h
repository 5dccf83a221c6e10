// The UART driver's set-up: open and close (with the save and restore of a UART as found),
// the line settings and DTR/RTS, and the driver's table of slots. The COM addresses are in
// com_address_table.h, the probes in uart_probe.h, the moving half in uart_data_path.h and
// uart_interrupt.h.
#pragma once

// Fills every slot of PortDriverTable with the UART driver's operations.
void InstallUartDriver();
// The driver's own start-up: its eight interrupt entry points, all free.
void UartDriverStart();

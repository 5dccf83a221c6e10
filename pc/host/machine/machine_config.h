// The simulated PC's configuration, read from the environment (PCSIM_...) in one place at
// start; a test builds one of its own.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

enum class HostUartType : uint8_t { None, U8250B, U16450, U16550, U16550A };

// PCSIM_COM<n> = <type>[,base=<hex>][,irq=<n>][,baud=<rate>], with PCSIM_LINE<n> and
// PCSIM_CAPTURE<n>.
struct HostComConfig {
  HostUartType type = HostUartType::None;
  uint16_t base = 0;
  uint8_t irq = 0;
  uint32_t baud = 38400;
  std::string line;     // PCSIM_LINE<n>: "" for nothing connected, "script:<file>", ...
  std::string capture;  // PCSIM_CAPTURE<n>: "" for none
};

constexpr int kHostComPorts = 8;

struct HostMachineConfig {
  HostComConfig com[kHostComPorts];  // COM1..COM8
  std::vector<uint8_t> fossilPorts;  // PCSIM_FOSSIL: COM numbers 1..8
  bool virtualTime = false;          // PCSIM_TIME
  bool clockSet = false;             // PCSIM_CLOCK given
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  std::string screenDump;  // PCSIM_SCREEN
  std::string trace;       // PCSIM_TRACE
  std::string drives[26];  // PCSIM_DRIVE_<X>
  // How the BIOS names the machine (tests set them; no variable): the model byte at
  // F000:FFFE, FCh for an AT, and the system configuration table of interrupt 15h function
  // C0h (length word, model, submodel, ...), empty where the BIOS has none.
  uint8_t biosModel = 0xFC;
  std::vector<uint8_t> systemConfigTable;
};

// The defaults alone, with real time.
void HostDefaultMachineConfig(HostMachineConfig* config);

// A test's machine: the defaults in virtual time.
HostMachineConfig HostTestMachineConfig();

// The defaults (COM1 16550A at 3F8h IRQ 4, COM2 16550A at 2F8h IRQ 3, both 38400 bps;
// COM3..COM8 none), then what the environment says. False with a message in `error` (the
// variable, its value with control bytes escaped, what is wrong) for a malformed value.
bool HostReadMachineConfig(HostMachineConfig* config, std::string* error);

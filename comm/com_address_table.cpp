/*
 * Keeps the eight COM rows and decides which base, IRQ and vector an open uses. UartSetComAddress
 * edits the rows; ComAddressForOpen reads them, but for COM3 and COM4 Com34Mode can put a fixed
 * set in their place, with IsPs2Machine deciding under ByMachine. Setting COM3 or COM4 moves the
 * mode to Keep, so their rows count until ComAddressTableReset.
 */
#include "comm/com_address_table.h"

#include "comm/port_driver_table.h"
#include "comm/uart_registers.h"
#include "pc/cpu.h"

namespace {

constexpr ComAddressTableRecord kInitialComAddresses = {{
    {0x3F8, 4, 0x0C},
    {0x2F8, 3, 0x0B},
    {0x3E8, 4, 0x0C},
    {0x2E8, 3, 0x0B},
    {0x4220, 3, 0x0B},
    {0x4228, 3, 0x0B},
    {0x5220, 3, 0x0B},
    {0x5228, 3, 0x0B},
}};
constexpr ComIndex kCom3 = 2;
constexpr ComIndex kCom4 = 3;
// COM3 and COM4 on a PS/2 and on an AT.
constexpr ComAddressRow kPs2Com34[2] = {{0x3220, 3, 0x0B}, {0x3228, 3, 0x0B}};
// Taken from the initial rows, so later edits of ComAddressTable do not reach this set.
constexpr ComAddressRow kAtCom34[2] = {kInitialComAddresses.Rows[kCom3],
                                       kInitialComAddresses.Rows[kCom4]};

// PS/2 test: model bytes above FCh are not PS/2 machines; in the configuration table the
// model is at offset 2, the submodel at 3 (bit 7 set: not PS/2).
constexpr uint8_t kPs2ModelByte = 0xFC;
constexpr uint8_t kConfigModel = 2;
constexpr uint8_t kConfigSubmodel = 3;
constexpr uint8_t kConfigBytes = 4;
constexpr uint8_t kSubmodelNotPs2 = 0x80;
constexpr uint8_t kLastAtSubmodel = 3;

// Vector of an IRQ when PortSetComAddress is given none, and the other way round.
constexpr uint8_t kFirstControllerVectors = 0x08;
constexpr uint8_t kSecondControllerVectors = 0x68;  // + 8..15 gives 70h..77h
constexpr uint8_t kLastFirstControllerVector = 0x0F;

}  // namespace

ComAddressTableRecord ComAddressTable = kInitialComAddresses;
uint8_t Com34Mode = Com34::ByMachine;

void ComAddressTableReset() {
  ComAddressTable = kInitialComAddresses;
  Com34Mode = Com34::ByMachine;
}

ComAddressRow ComAddressForOpen(ComIndex index) {
  const ComAddressRow row = ComAddressTable.Rows[index];
  if (index != kCom3 && index != kCom4) return row;
  // Stays null under Keep, and the table's row is then returned.
  const ComAddressRow* set = nullptr;
  if (Com34Mode == Com34::AlwaysPs2) set = kPs2Com34;
  if (Com34Mode == Com34::AlwaysAt) set = kAtCom34;
  if (Com34Mode == Com34::ByMachine) set = IsPs2Machine() ? kPs2Com34 : kAtCom34;
  return set != nullptr ? set[index - kCom3] : row;
}

bool IsPs2Machine() {
  // FDh to FFh end here, before the configuration table is asked for.
  if (PcBiosModelByte() > kPs2ModelByte) return false;
  uint8_t table[kConfigBytes] = {};
  if (!PcSystemConfigTable(table, kConfigBytes)) return false;
  const uint8_t model = table[kConfigModel];
  const uint8_t submodel = table[kConfigSubmodel];
  if (submodel & kSubmodelNotPs2) return false;
  // Model F8h passes with a submodel below 80h, FCh only with 04h to 7Fh.
  if (model < kPs2ModelByte) return true;
  return model == kPs2ModelByte && submodel > kLastAtSubmodel;
}

void UartSetComAddress(ComIndex index, uint16_t base, uint8_t irq, uint8_t vector) {
  PortStatus = 0;
  // An index past 7 changes no row and leaves PortStatus 0.
  if (index >= kComPorts) return;
  ComAddressRow& row = ComAddressTable.Rows[index];
  if (base != 0) row.Base = base;
  if (irq != 0) {
    row.Irq = irq;
    if (vector == 0) {
      // IRQ 4 gives 08h + 4 = 0Ch; IRQ 10 gives 68h + 10 = 72h.
      row.Vector =
          static_cast<uint8_t>(irq + (irq < Pic::IrqsPerController ? kFirstControllerVectors
                                                                   : kSecondControllerVectors));
    }
  }
  if (vector != 0) {
    row.Vector = vector;
    if (irq == 0) {
      // Vector 0Bh gives IRQ 3; 72h gives IRQ 10.
      row.Irq = static_cast<uint8_t>(vector - (vector <= kLastFirstControllerVector
                                                   ? kFirstControllerVectors
                                                   : kSecondControllerVectors));
    }
  }
  // The mode is shared: setting either port makes the other open from its table row too.
  if (index == kCom3 || index == kCom4) Com34Mode = Com34::Keep;
}

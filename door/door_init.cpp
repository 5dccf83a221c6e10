#include "door/door_init.h"

#include "comm/port.h"
#include "comm/port_layer.h"
#include "door/colour_codes.h"
#include "door/door_state.h"
#include "door/exit_handler.h"
#include "door/local_ansi.h"
#include "door/print.h"
#include "door/switches.h"
#include "pc/console.h"
#include "runtime/bytes.h"
#include "runtime/halt.h"
#include "runtime/number_text.h"

DoorStateRecord DoorState;

namespace {

constexpr uint8_t kFossilDriverType = 3;
constexpr uint8_t kFirstComPort = 1;
constexpr uint8_t kLastComPort = 8;
// A port number that names no COM port fails as a port with no UART behind it does.
constexpr uint8_t kNoSuchPortLevel = 202;
constexpr char kPortOpenFailedText[] = "Failed to open port...";
// The level of an open that failed: the low byte of the layer's code.
constexpr uint16_t kLevelModulus = 256;

// RTS/CTS handshaking: hold the caller back at 4000 bytes queued, let go at 500.
constexpr uint16_t kFlowFullMark = 4000;
constexpr uint16_t kFlowResumeMark = 500;
constexpr uint16_t kFlowRtsCts = FlowOption::RtsHoldsInput | FlowOption::CtsGatesOutput;

// The IRQs that a node configuration may name.
constexpr uint8_t kFirstConfigIrq = 2;
constexpr uint8_t kLastConfigIrq = 15;
// No vector given: the port layer takes the IRQ's own (08h + IRQ, 70h + IRQ - 8).
constexpr uint8_t kVectorOfIrq = 0;
constexpr uint8_t kFifoTriggerLevel = FifoTrigger::Level8;
// On an AT the bus's IRQ 2 line is wired to the second controller's IRQ 9, since the
// first controller's input 2 carries the cascade; a port configured on IRQ 2 is served
// there (vector 71h, both controllers' end of interrupt).
constexpr uint8_t kBusIrq2 = 2;
constexpr uint8_t kBusIrq2OnAt = 9;

void InstallDriver() {
  DoorStateRecord& s = DoorState;
  if (GetU8(s.Drop.bytes, Drop::PortDriverType) == kFossilDriverType) {
    InstallFossilDriver();
    s.UartDriver = false;
  } else {
    InstallUartDriver();
    s.UartDriver = true;
  }
}

// The node configuration's UART address and IRQ, when it gives both and the IRQ is one
// of 2..15; otherwise the standard address of the port stays.
void UseConfiguredAddress(ComIndex index) {
  const DoorStateRecord& s = DoorState;
  const uint8_t irq = GetU8(s.Config.bytes, Config::PortIrq);
  const uint16_t base = GetU16(s.Config.bytes, Config::PortBase);
  if (irq == 0 || base == 0 || !s.UartDriver) return;
  if (irq < kFirstConfigIrq || irq > kLastConfigIrq) return;
  const uint8_t served = irq == kBusIrq2 ? kBusIrq2OnAt : irq;
  PortSetComAddress(index, base, served, kVectorOfIrq);
}

// The FIFO on at receive trigger level 8 unless it already runs, on the UART at the address
// the open will take.
void PrepareUart(ComIndex index) {
  const uint16_t base = ComAddressForOpen(index).Base;
  UartProbeType(base, false);
  if (!UartFifoEnabled(base)) UartSetFifo(base, true, kFifoTriggerLevel);
}

}  // namespace

void StartDoorModules() {
  StartPortLayer();
  LocalAnsiReset();
}

void DoorInit() {
  DoorState.SavedExitProc = SetExitProc(ExitHandler);
  DoorState.SavedTextAttr = PcConsoleAttr();
  DoorState.SavedVideoMode = PcVideoMode();
  ParseSwitches();
  if (!DoorState.DropFileRead || !DoorState.ConfigRead) DoorState.LocalMode = true;
  if (DoorState.LocalMode) {
    DoorState.CarrierCheck = false;
  } else {
    OpenPortForCaller();
  }
  if (!DoorState.ConfigRead) FillDefaultColours();
}

void OpenPortForCaller() {
  DoorStateRecord& s = DoorState;
  s.Port = nullptr;
  InstallDriver();
  const uint8_t comPort = GetU8(s.Drop.bytes, Drop::ComPort);
  if (comPort < kFirstComPort || comPort > kLastComPort) {
    FatalPortError(kPortOpenFailedText, kNoSuchPortLevel);
  }
  const ComIndex index = static_cast<ComIndex>(comPort - kFirstComPort);
  UseConfiguredAddress(index);
  if (s.UartDriver) PrepareUart(index);
  PortOpen(s.Port, index, kPortInputBufferSize, kPortOutputBufferSize);
  if (PortStatus != 0) {
    FatalPortError(kPortOpenFailedText, static_cast<uint8_t>(PortStatus % kLevelModulus));
  }
  // The close must not hang up the caller, also when the run ends for want of carrier.
  if (PortOptionsTest(s.Port, PortOption::DropLinesAtClose)) {
    PortOptionsOff(s.Port, PortOption::DropLinesAtClose);
  }
  if (s.CarrierCheck && !PortCarrierPresent(s.Port)) {
    FatalPortError(kNoCarrierText, kNoCarrierLevel);
  }
  if (!s.UartDriver) PortOptionsOn(s.Port, PortOption::FossilDoorOptions);
  PortSetDtr(s.Port, true);
  PortSetRts(s.Port, true);
  PortHardwareFlowOn(s.Port, kFlowFullMark, kFlowResumeMark, kFlowRtsCts);
}

void FatalPortError(const char* message, uint8_t code) {
  ConsoleText("\r\n");
  ConsoleText(message);
  ConsoleLine("\a");
  ShortString<20> line("Error code: ");
  AppendDecimal(line, code);
  ConsoleText(line);
  ConsoleText("\r\n");
  Halt(code);
}

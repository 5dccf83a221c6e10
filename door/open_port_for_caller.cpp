#include "door/open_port_for_caller.h"

#include "door/door_state.h"
#include "door/exit_handler.h"
#include "runtime/bytes.h"

namespace {

constexpr uint8_t kFossilDriverType = 3;
constexpr uint8_t kFirstComPort = 1;
constexpr uint8_t kLastComPort = 8;
// A port number that names no COM port fails as a port with no UART behind it does.
constexpr uint8_t kNoSuchPortLevel = 202;
constexpr uint8_t kNoCarrierLevel = 99;

namespace PortOption {
constexpr uint16_t FossilDefaults = 0xA000;
constexpr uint16_t DropLinesAtClose = 0x0020;
}  // namespace PortOption

// RTS/CTS handshaking: hold the caller back at 4000 bytes queued, let go at 500.
constexpr uint16_t kFlowFullMark = 4000;
constexpr uint16_t kFlowResumeMark = 500;
constexpr uint16_t kFlowRtsCts = 0x0A;

}  // namespace

void OpenPortForCaller() {
  DoorStateRecord& s = DoorState;
  s.Port = nullptr;
  // The port layer's installed driver answers every call below; with none installed each
  // one fails with NoDriver, so the open ends the run.
  s.UartDriver = GetU8(s.Drop.bytes, Drop::PortDriverType) != kFossilDriverType;
  const uint8_t comPort = GetU8(s.Drop.bytes, Drop::ComPort);
  if (comPort < kFirstComPort || comPort > kLastComPort) {
    FatalPortError("Failed to open port...", kNoSuchPortLevel);
  }
  const ComIndex index = static_cast<ComIndex>(comPort - kFirstComPort);
  PortOpen(s.Port, index, kPortInputBufferSize, kPortOutputBufferSize);
  if (PortStatus != 0) {
    FatalPortError("Failed to open port...", static_cast<uint8_t>(PortStatus % 256));
  }
  if (s.CarrierCheck && !PortCarrierPresent(s.Port)) {
    FatalPortError("No carrier...", kNoCarrierLevel);
  }
  if (!s.UartDriver) PortOptionsOn(s.Port, PortOption::FossilDefaults);
  PortSetDtr(s.Port, true);
  PortSetRts(s.Port, true);
  PortHardwareFlowOn(s.Port, kFlowFullMark, kFlowResumeMark, kFlowRtsCts);
  if (PortOptionsTest(s.Port, PortOption::DropLinesAtClose)) {
    PortOptionsOff(s.Port, PortOption::DropLinesAtClose);
  }
}

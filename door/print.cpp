#include "door/print.h"

#include "door/colour_codes.h"
#include "door/door_state.h"
#include "door/macros.h"
#include "door/write_local.h"
#include "pc/console.h"
#include "pc/cpu.h"
#include "runtime/halt.h"

namespace {

constexpr char kBell = 7;
constexpr uint8_t kCarrierLostLevel = 99;

void HaltOnCarrierLoss() {
  if (!DoorState.CarrierCheck || PortCarrierPresent(DoorState.Port)) return;
  const char* message = "No carrier..., Exiting with error level 99.\r\n";
  while (*message != '\0') PcConsoleWrite(static_cast<uint8_t>(*message++));
  Halt(kCarrierLostLevel);
}

void Output(const ShortStringBase& text, bool lineEnd) {
  String255 buffer(text);
  HaltOnCarrierLoss();
  if (DoorState.ExpandPipeCodes && buffer.Contains('|')) ReplacePipeCodes(buffer);
  if (DoorState.ExpandMacros && buffer.Contains('@')) ReplaceMacros(buffer);
  if (DoorState.ExpandAtCodes && buffer.Contains('@')) ReplaceAtCodes(buffer);
  if (lineEnd) buffer.Append("\r\n");
  if (!DoorState.LocalMode) {
    for (uint8_t i = 0; i < buffer.Length(); ++i) SendToCaller(static_cast<uint8_t>(buffer.At(i)));
  }
  if (DoorState.QuietMode) {
    for (uint8_t i = buffer.Length(); i > 0; --i) {
      if (buffer.At(static_cast<uint8_t>(i - 1)) == kBell) buffer.Delete(static_cast<uint8_t>(i - 1), 1);
    }
  }
  WriteLocal(buffer);
}

}  // namespace

void PrintLine(const ShortStringBase& text) { Output(text, true); }

void Print(const ShortStringBase& text) { Output(text, false); }

void PrintNewLine() { Print(ShortString<2>("\r\n")); }

void SendToCaller(uint8_t ch) {
  while (!PortCanWrite(DoorState.Port)) ReleaseTimeSlice();
  PortWriteByte(DoorState.Port, ch);
}

void ReleaseTimeSlice() { PcReleaseTimeSlice(); }

void ClearScreen() {
  if (!DoorState.LocalMode) {
    for (const char* p = kRemoteClsSequence; *p != '\0'; ++p) SendToCaller(static_cast<uint8_t>(*p));
  }
  PcConsoleClear();
}

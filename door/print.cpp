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
// The passes work on a copy of this many characters; a line end is cut to fit in it.
constexpr size_t kOutputCapacity = 255;

void HaltOnCarrierLoss() {
  if (!DoorState.CarrierCheck || PortCarrierPresent(DoorState.Port)) return;
  const char* message = "No carrier..., Exiting with error level 99.\r\n";
  while (*message != '\0') PcConsoleWrite(static_cast<uint8_t>(*message++));
  Halt(kCarrierLostLevel);
}

// The characters that one of the passes acts on.
struct CodeStartTable {
  bool flags[256];
};

constexpr CodeStartTable MakeCodeStartTable() {
  CodeStartTable table{};
  table.flags[static_cast<uint8_t>('|')] = true;
  table.flags[static_cast<uint8_t>('@')] = true;
  table.flags[static_cast<uint8_t>(kBell)] = true;
  return table;
}

constexpr CodeStartTable kStartsACode = MakeCodeStartTable();

// True when a pass would look at `text`: a bar for the pipe codes, an at sign for the
// macros and @X codes, a bell in quiet mode. Other texts go out as they are.
bool NeedsPasses(const ShortStringBase& text) {
  const bool pipes = DoorState.ExpandPipeCodes;
  const bool ats = DoorState.ExpandMacros || DoorState.ExpandAtCodes;
  const bool bells = DoorState.QuietMode;
  const uint8_t* chars = reinterpret_cast<const uint8_t*>(text.Data());
  const size_t length = text.Length();
  for (size_t i = 0; i < length; ++i) {
    if (!kStartsACode.flags[chars[i]]) continue;
    const char ch = static_cast<char>(chars[i]);
    if ((pipes && ch == '|') || (ats && ch == '@') || (bells && ch == kBell)) return true;
  }
  return false;
}

void SendAll(const ShortStringBase& text) {
  for (size_t i = 0; i < text.Length(); ++i) SendToCaller(static_cast<uint8_t>(text.Data()[i]));
}

// The text and, for a line, as much of CR LF as a 255-character text has room for after it.
void OutputAsIs(const ShortStringBase& text, bool lineEnd) {
  const size_t room = kOutputCapacity - text.Length();
  const ShortString<2> end("\r\n", lineEnd ? room : 0);
  if (!DoorState.LocalMode) {
    SendAll(text);
    SendAll(end);
  }
  WriteLocal(text);
  if (!end.Empty()) WriteLocal(end);
}

void Output(const ShortStringBase& text, bool lineEnd) {
  if (!NeedsPasses(text)) {
    HaltOnCarrierLoss();
    OutputAsIs(text, lineEnd);
    return;
  }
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
      if (buffer.At(static_cast<uint8_t>(i - 1)) == kBell)
        buffer.Delete(static_cast<uint8_t>(i - 1), 1);
    }
  }
  WriteLocal(buffer);
}

}  // namespace

void PrintLine(const ShortStringBase& text) {
  Output(text, true);
}

void Print(const ShortStringBase& text) {
  Output(text, false);
}

void PrintNewLine() {
  Print(ShortString<2>("\r\n"));
}

void SendToCaller(uint8_t ch) {
  while (!PortCanWrite(DoorState.Port)) ReleaseTimeSlice();
  PortWriteByte(DoorState.Port, ch);
}

void ReleaseTimeSlice() {
  PcReleaseTimeSlice();
}

void ClearScreen() {
  if (!DoorState.LocalMode) {
    for (const char* p = kRemoteClsSequence; *p != '\0'; ++p)
      SendToCaller(static_cast<uint8_t>(*p));
  }
  PcConsoleClear();
}

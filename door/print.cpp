#include "door/print.h"

#include "comm/tick_timer.h"
#include "door/colour_codes.h"
#include "door/door_state.h"
#include "door/local_ansi.h"
#include "door/macros.h"
#include "pc/console.h"
#include "pc/cpu.h"
#include "runtime/bytes.h"
#include "runtime/halt.h"
#include "runtime/number_text.h"

namespace {

constexpr char kBell = 7;
// The passes work on a copy of this many characters; a line end is cut to fit in it.
constexpr size_t kOutputCapacity = 255;

// A wait for room in which nothing leaves for this long is a line held for good (CTS low
// with the carrier up, or a caller gone unnoticed under -C).
constexpr int32_t kStuckOutputTicks = TicksForSeconds(60);

[[noreturn]] void HaltAsCarrierLost() {
  ShortString<60> line(kNoCarrierText);
  line.Append(", Exiting with error level ");
  AppendDecimal(line, kNoCarrierLevel);
  line.Append('.');
  ConsoleText(line);
  ConsoleText("\r\n");
  Halt(kNoCarrierLevel);
}

void HaltOnCarrierLoss() {
  if (DoorState.CarrierCheck && !PortCarrierPresent(DoorState.Port)) HaltAsCarrierLost();
}

// The port takes a byte again as soon as one has left: the wait ends then, or the run ends
// as for a lost carrier.
void WaitForRoom() {
  TickTimer stuck;
  TimerStart(stuck, kStuckOutputTicks);
  while (!PortCanWrite(DoorState.Port)) {
    HaltOnCarrierLoss();
    if (TimerExpired(stuck)) HaltAsCarrierLost();
    ReleaseTimeSlice();
  }
}

// Which pass acts on each character: a bar for the pipe codes, an at sign for the macros
// and @X codes, a bell for quiet mode.
namespace CodeKind {
constexpr uint8_t Pipe = 1;
constexpr uint8_t At = 2;
constexpr uint8_t Bell = 4;
}  // namespace CodeKind

struct CodeKindTable {
  uint8_t kinds[256];
};

constexpr CodeKindTable MakeCodeKindTable() {
  CodeKindTable table{};
  table.kinds[static_cast<uint8_t>('|')] = CodeKind::Pipe;
  table.kinds[static_cast<uint8_t>('@')] = CodeKind::At;
  table.kinds[static_cast<uint8_t>(kBell)] = CodeKind::Bell;
  return table;
}

constexpr CodeKindTable kCodeKinds = MakeCodeKindTable();

// True when a pass that is on would find something in `text`. Other texts go out as they
// are.
bool NeedsPasses(const ShortStringBase& text) {
  uint8_t wanted = 0;
  if (DoorState.ExpandPipeCodes) wanted |= CodeKind::Pipe;
  if (DoorState.ExpandMacros || DoorState.ExpandAtCodes) wanted |= CodeKind::At;
  if (DoorState.QuietMode) wanted |= CodeKind::Bell;
  const uint8_t* chars = reinterpret_cast<const uint8_t*>(text.Data());
  const uint8_t* kinds = kCodeKinds.kinds;
  const size_t length = text.Length();
  uint8_t seen = 0;
  for (size_t i = 0; i < length; ++i) seen |= kinds[chars[i]];
  return (seen & wanted) != 0;
}

void SendAll(const ShortStringBase& text) {
  for (size_t i = 0; i < text.Length(); ++i) SendToCaller(static_cast<uint8_t>(text.Data()[i]));
}

// For a line, as much of CR LF as a 255-character text has room for after a last piece of
// `lastLength` characters.
ShortString<2> LineEnd(uint8_t lastLength, bool lineEnd) {
  return ShortString<2>("\r\n", lineEnd ? kOutputCapacity - lastLength : 0);
}

// The text and its line end after its last piece, the last `lastLength` characters.
void OutputAsIs(const ShortStringBase& text, uint8_t lastLength, bool lineEnd) {
  const ShortString<2> end = LineEnd(lastLength, lineEnd);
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
    OutputAsIs(text, text.Length(), lineEnd);
    return;
  }
  String255 buffer(text);
  HaltOnCarrierLoss();
  if (DoorState.ExpandPipeCodes && buffer.Contains('|')) ReplacePipeCodes(buffer);
  if (DoorState.ExpandMacros && buffer.Contains('@')) ReplaceMacros(buffer);
  if (DoorState.ExpandAtCodes && buffer.Contains('@')) ReplaceAtCodes(buffer);
  if (lineEnd) buffer.Append("\r\n");
  if (!DoorState.LocalMode) SendAll(buffer);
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

// With no caller on line and no carrier check, nothing but the passes comes between the
// pieces, and with no code in the text those have nothing to do: the screen takes the text
// at once. Otherwise each piece goes out as by Print.
void PrintPieces(const ShortStringBase& text, const uint8_t* ends, uint8_t count, bool lineEnd) {
  if (count == 0) return;
  if (DoorState.LocalMode && !DoorState.CarrierCheck && !NeedsPasses(text)) {
    const uint8_t lastStart = count > 1 ? ends[count - 2] : 0;
    const uint8_t lastLength = static_cast<uint8_t>(text.Length() - lastStart);
    // A screen line's text and its line end go through the interpreter in one pass.
    ShortString<kPcScreenColumns + 2> line;
    const ShortString<2> end = LineEnd(lastLength, lineEnd);
    if (text.Length() + end.Length() > line.Capacity())
      return OutputAsIs(text, lastLength, lineEnd);
    CopyBytes(reinterpret_cast<uint8_t*>(line.Data()), reinterpret_cast<const uint8_t*>(text.Data()),
              text.Length());
    line.SetLength(text.Length());
    line.Append(end);
    WriteLocal(line);
    return;
  }
  uint8_t start = 0;
  for (uint8_t i = 0; i < count; ++i) {
    Output(String255(text.Data() + start, ends[i] - start), lineEnd && i + 1 == count);
    start = ends[i];
  }
}

void PrintNewLine() {
  Print(ShortString<2>("\r\n"));
}

// A caller who hangs up while the output waits for room (CTS held low), or a line on which
// nothing leaves for a minute, ends the run as the carrier check before an output does,
// instead of leaving the node waiting for good.
void SendToCaller(uint8_t ch) {
  if (!PortCanWrite(DoorState.Port)) WaitForRoom();
  PortWriteByte(DoorState.Port, ch);
}

void ReleaseTimeSlice() {
  PcReleaseTimeSlice();
}

void SetColour(uint8_t foreground, uint8_t background) {
  if (!DoorState.AnsiEnabled) return;
  ShortString<16> text = ForegroundSgr(foreground);
  text.Append(BackgroundSgr(background, true));
  text.Append('m');
  Print(text);
}

void ClearScreen() {
  if (!DoorState.LocalMode) {
    for (const char* p = kRemoteClsSequence; *p != '\0'; ++p)
      SendToCaller(static_cast<uint8_t>(*p));
  }
  PcConsoleClear();
}

void ConsoleText(const char* text) {
  while (*text != '\0') PcConsoleWrite(static_cast<uint8_t>(*text++));
}

void ConsoleText(const ShortStringBase& text) {
  for (uint8_t i = 0; i < text.Length(); ++i) PcConsoleWrite(static_cast<uint8_t>(text.At(i)));
}

void ConsoleLine(const char* text) {
  ConsoleText(text);
  ConsoleText("\r\n");
}

#include "door/print.h"

#include "comm/tick_timer.h"
#include "door/colour_codes.h"
#include "door/door_state.h"
#include "door/local_ansi.h"
#include "door/macros.h"
#include "pc/console.h"
#include "pc/cpu.h"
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

// Where a print's local copy goes: to the screen at once, or, for PrintPieces, gathered
// for one write at its end (what is gathered goes out first when the text would not fit,
// and a text longer than the room goes out on its own).
void ToLocal(const ShortStringBase& text, ShortStringBase* gathered) {
  if (gathered == nullptr) return WriteLocal(text);
  if (gathered->Length() + text.Length() > gathered->Capacity()) {
    WriteLocal(*gathered);
    gathered->Clear();
    if (text.Length() > gathered->Capacity()) return WriteLocal(text);
  }
  const uint8_t length = gathered->Length();
  __builtin_memcpy(gathered->Data() + length, text.Data(), text.Length());
  gathered->SetLength(static_cast<uint8_t>(length + text.Length()));
}

// The carrier check before a print; what is gathered reaches the screen before the message.
void HaltOnCarrierLoss(const ShortStringBase* gathered = nullptr) {
  if (DoorState.CarrierCheck && !PortCarrierPresent(DoorState.Port)) {
    if (gathered != nullptr) WriteLocal(*gathered);
    HaltAsCarrierLost();
  }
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

// The text and, for a line, as much of CR LF as a 255-character text has room for after it.
void OutputAsIs(const ShortStringBase& text, bool lineEnd, ShortStringBase* gathered) {
  const size_t room = kOutputCapacity - text.Length();
  const ShortString<2> end("\r\n", lineEnd ? room : 0);
  if (!DoorState.LocalMode) {
    SendAll(text);
    SendAll(end);
  }
  ToLocal(text, gathered);
  if (!end.Empty()) ToLocal(end, gathered);
}

void Output(const ShortStringBase& text, bool lineEnd, ShortStringBase* gathered = nullptr) {
  if (!NeedsPasses(text)) {
    HaltOnCarrierLoss(gathered);
    OutputAsIs(text, lineEnd, gathered);
    return;
  }
  // A pass may act on the screen (a clear): what is gathered goes out before it.
  if (gathered != nullptr) {
    WriteLocal(*gathered);
    gathered->Clear();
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
  ToLocal(buffer, gathered);
}

}  // namespace

void PrintLine(const ShortStringBase& text) {
  Output(text, true);
}

void Print(const ShortStringBase& text) {
  Output(text, false);
}

// With a caller on line each piece goes out as by Print, so that the local screen keeps up
// with the caller even while the port makes the output wait. With none, nothing but the
// pieces' own passes and checks comes between them: the screen takes them in one write.
void PrintPieces(const ShortStringBase* const* pieces, uint8_t count, bool lineEnd) {
  // Room for a screen line and its line end: a report line's pieces go out in one write.
  ShortString<kPcScreenColumns + 2> gathered;
  ShortStringBase* into = DoorState.LocalMode ? &gathered : nullptr;
  for (uint8_t i = 0; i < count; ++i) Output(*pieces[i], lineEnd && i + 1 == count, into);
  WriteLocal(gathered);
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

// The text-mode console: characters written at the cursor, scrolling, clearing, the
// cursor, the attribute and the video mode.
#include "pc/host/console/console.h"

#include <cstring>

#include "pc/host/machine/clock.h"

namespace {

constexpr uint8_t kBell = 7;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kCarriageReturn = 13;
// The BIOS beeps for BEL at about this pitch, for about this long.
constexpr uint16_t kBellHertz = 800;
constexpr uint16_t kBellMilliseconds = 100;

bool OnScreen(uint8_t column, uint8_t row) {
  return column >= 1 && column <= kPcScreenColumns && row >= 1 && row <= kPcScreenRows;
}

// The bytes that PcConsoleWrite carries out instead of showing.
bool IsControl(uint8_t ch) {
  return ch <= kCarriageReturn &&
         (ch == kCarriageReturn || ch == kLineFeed || ch == kBackspace || ch == kBell);
}

// True when `ch` is below 20h and its bit is set in `stops`.
bool IsStop(uint8_t ch, uint32_t stops) {
  return ch < 32 && ((stops >> ch) & 1) != 0;
}

// Below this every control byte and every stop lies.
uint8_t StopsBelow(uint32_t stops) {
  const uint8_t aboveStops = stops == 0 ? 0 : static_cast<uint8_t>(32 - __builtin_clz(stops));
  return aboveStops > kCarriageReturn + 1 ? aboveStops : kCarriageReturn + 1;
}

constexpr uint64_t kEachByte = 0x0101010101010101ull;

// False when none of the eight bytes is below `limit` (at most 80h). For a byte below 80h,
// subtracting `limit` borrows into its top bit exactly when it is below; a byte of 80h or
// more is not below, and its own top bit keeps a borrow out of it from counting.
bool MayHoldBelow(uint64_t eight, uint8_t limit) {
  constexpr uint64_t kTopBits = kEachByte * 0x80;
  return ((eight - kEachByte * limit) & ~eight & kTopBits) != 0;
}

// Sixteen bytes as one value, for the compiler's vector operations.
constexpr size_t kWide = 16;
using Wide = uint8_t __attribute__((vector_size(kWide)));
using SignedWide = signed char __attribute__((vector_size(kWide)));

// True when each of the sixteen bytes at `bytes` is printable ASCII (20h..7Eh): one more
// than such a byte is 21h..7Fh, above 20h as a signed byte, and one more than any other is
// not (7Fh and 80h..FFh go negative or to 00h).
inline bool WidePrintableAscii(const uint8_t* bytes) {
  Wide wide;
  std::memcpy(&wide, bytes, sizeof wide);
  const SignedWide inside = reinterpret_cast<SignedWide>(wide + 1) > 0x20;
  uint64_t halves[2];
  std::memcpy(halves, &inside, sizeof halves);
  return (halves[0] & halves[1]) == ~0ull;
}

// The index of the lowest byte marked by its top bit (the lowest in memory: the host is
// little-endian, as the word loads here assume).
size_t FirstMarked(uint64_t marks) {
  return static_cast<size_t>(__builtin_ctzll(marks)) / 8;
}

}  // namespace

HostConsole::HostConsole(HostSpeaker& speaker, HostScheduler& scheduler)
    : speaker_(speaker), scheduler_(scheduler), screen_(), output_(screen_) {
  screen_.Reset();
  CursorRowMoved();
  scheduler_.AddIdleHook(&output_);
}

void HostConsole::PointCursorAt(uint8_t stored) {
  cursorRowChars_ = screen_.chars[stored];
  cursorRowAttrs_ = screen_.attrs[stored];
  cursorRowLine_ = &screen_.lines[stored];
}

void HostConsole::CursorRowMoved() {
  PointCursorAt(screen_.Stored(screen_.row));
}

// A whole row (each scroll's new one) as stores of a known size, without the calls.
inline void HostConsole::BlankStored(uint8_t stored, uint8_t row, uint8_t attr) {
  std::memset(screen_.chars[stored], kBlank, kPcScreenColumns);
  std::memset(screen_.attrs[stored], attr, kPcScreenColumns);
  screen_.lines[stored].Blank();
  output_.RowChanged(row);
}

void HostConsole::BlankRow(uint8_t row, uint8_t fromColumn, uint8_t attr) {
  if (fromColumn == 0) return BlankStored(screen_.Stored(row), row, attr);
  const uint8_t count = static_cast<uint8_t>(kPcScreenColumns - fromColumn);
  std::memset(screen_.CharsOf(row) + fromColumn, kBlank, count);
  std::memset(screen_.AttrsOf(row) + fromColumn, attr, count);
  // Blanking cells that are blank already leaves the plain line as it is.
  RowLine& line = *screen_.LineOf(row);
  if (fromColumn < line.cells) line.known = false;
  output_.RowChanged(row);
}

// Only from the last row, which the cursor stays on.
inline void HostConsole::ScrollUp() {
  output_.BeforeScroll();
  // The top row's storage becomes the new bottom row, the cursor's.
  const uint8_t bottom = screen_.top;
  screen_.top = screen_.Stored(1);
  PointCursorAt(bottom);
  ++screen_.scrollCount;
  BlankStored(bottom, kPcScreenRows - 1, screen_.attr);
  output_.AfterScroll();
}

void HostConsole::LineFeed() {
  if (screen_.row + 1 < kPcScreenRows) {
    ++screen_.row;
    CursorRowMoved();
  } else {
    ScrollUp();
  }
  output_.LineFeed();
}

void HostConsole::WipeScreen(uint8_t attr) {
  output_.BeforeWipe();
  for (uint8_t row = 0; row < kPcScreenRows; ++row) BlankRow(row, 0, attr);
  screen_.column = 0;
  screen_.row = 0;
  CursorRowMoved();
}

void HostConsole::Beep() {
  speaker_.On(kBellHertz);
  Delay(kBellMilliseconds);
  speaker_.Off();
}

// CR, LF, BS and BEL move the cursor or sound; false for any other byte, which is shown.
bool HostConsole::CarryOutControl(uint8_t ch) {
  switch (ch) {
    case kCarriageReturn:
      screen_.column = 0;
      return true;
    case kLineFeed:
      LineFeed();
      return true;
    case kBackspace:
      if (screen_.column > 0) --screen_.column;
      return true;
    case kBell:
      Beep();
      return true;
    default:
      return false;
  }
}

// The cursor moves on past `count` characters shown from `column`, to the next row after
// the last column.
inline void HostConsole::MoveOn(uint8_t column, uint8_t count) {
  if (column + count < kPcScreenColumns) {
    screen_.column = static_cast<uint8_t>(column + count);
  } else {
    screen_.column = 0;
    LineFeed();
  }
}

// Puts up to `limit` characters from the cursor's column into its row in the attribute, as
// far as the first control byte or stop; the number put. The cursor stays.
inline size_t HostConsole::PutShown(const uint8_t* chars, size_t limit, uint32_t stops) {
  uint8_t* const rowChars = cursorRowChars_ + screen_.column;
  uint8_t* const rowAttrs = cursorRowAttrs_ + screen_.column;
  const uint8_t attr = screen_.attr;
  size_t run = 0;
  for (; run < limit && !IsControl(chars[run]) && !IsStop(chars[run], stops); ++run) {
    rowChars[run] = chars[run];
    rowAttrs[run] = attr;
  }
  return run;
}

// The text a run at a time: up to a control byte, carried out, a stop or the row's end; the
// number written.
size_t HostConsole::WriteInPieces(const uint8_t* chars, size_t count, uint32_t stops) {
  size_t done = 0;
  while (done < count) {
    const uint8_t column = screen_.column;
    const size_t room = kPcScreenColumns - column;
    const size_t left = count - done;
    size_t run = PutShown(chars + done, left < room ? left : room, stops);
    if (run == 0) {
      if (IsStop(chars[done], stops)) break;
      (void)CarryOutControl(chars[done]);
      run = 1;
    } else {
      screen_.NoteShown(screen_.row, column, chars + done, run);
      output_.RowChanged(screen_.row);
      MoveOn(column, static_cast<uint8_t>(run));
    }
    done += run;
  }
  return done;
}

void HostConsole::Write(uint8_t ch) {
  // LF first: each line of text ends in one.
  if (ch == kLineFeed) return LineFeed();
  if (ch <= kCarriageReturn && CarryOutControl(ch)) return;
  const uint8_t column = screen_.column;
  cursorRowChars_[column] = ch;
  cursorRowAttrs_[column] = screen_.attr;
  screen_.NoteShown(screen_.row, column, &ch, 1);
  output_.RowChanged(screen_.row);
  MoveOn(column, 1);
}

size_t HostConsole::WriteUntil(const uint8_t* chars, size_t count, uint32_t stops) {
  // Commonest: shown characters alone, ending before the row's end, perhaps with a CR and
  // then a stop, so that nothing but the cells, the row's plain line and the column change.
  // Eight or sixteen at a time when they are all printable ASCII, each group stored whole in
  // the cells, with its attribute bytes and into the line; a group with a byte of another
  // kind whole into the cells when it holds no control byte nor stop, the line's text made
  // again from that byte on; the rest one by one. From a control byte on, or for a text that
  // reaches the row's end, piece by piece.
  const uint8_t column = screen_.column;
  if (count == 0) return 0;
  if (count >= static_cast<size_t>(kPcScreenColumns - column))
    return WriteInPieces(chars, count, stops);
  uint8_t* const rowChars = cursorRowChars_ + column;
  uint8_t* const rowAttrs = cursorRowAttrs_ + column;
  RowLine& line = *cursorRowLine_;
  char* at = line.AppendAt(column);
  const uint8_t attr = screen_.attr;
  const uint64_t eightAttrs = kEachByte * attr;
  constexpr size_t kGroup = sizeof(uint64_t);
  // A line's text often ends in CR, or in CR and LF (perhaps a stop).
  size_t end = count;
  if (chars[end - 1] == kLineFeed || IsStop(chars[end - 1], stops)) --end;
  if (end > 0 && chars[end - 1] == kCarriageReturn) --end;
  size_t done = 0;
  for (;;) {
    if (done + kWide <= end) {
      if (WidePrintableAscii(chars + done)) {
        std::memcpy(rowChars + done, chars + done, kWide);
        std::memcpy(rowAttrs + done, &eightAttrs, sizeof eightAttrs);
        std::memcpy(rowAttrs + done + kGroup, &eightAttrs, sizeof eightAttrs);
        std::memcpy(at, chars + done, kWide);
        at += kWide;
        done += kWide;
        continue;
      }
    } else if (done < end && end >= kWide && WidePrintableAscii(chars + end - kWide)) {
      // The last few as the sixteen up to the end: those among them already in went out
      // as one byte each, so the sixteen go out again over them.
      const size_t from = end - kWide;
      std::memcpy(rowChars + from, chars + from, kWide);
      std::memcpy(rowAttrs + from, &eightAttrs, sizeof eightAttrs);
      std::memcpy(rowAttrs + from + kGroup, &eightAttrs, sizeof eightAttrs);
      std::memcpy(at - (done - from), chars + from, kWide);
      at += end - done;
      done = end;
      break;
    }
    if (done + kGroup > end) break;
    uint64_t eight;
    std::memcpy(&eight, chars + done, sizeof eight);
    const uint64_t outside = OutsidePrintableAscii(eight);
    if (outside == 0) {
      std::memcpy(rowChars + done, &eight, sizeof eight);
      std::memcpy(rowAttrs + done, &eightAttrs, sizeof eightAttrs);
      std::memcpy(at, &eight, sizeof eight);
      at += kGroup;
      done += kGroup;
      continue;
    }
    if (MayHoldBelow(eight, StopsBelow(stops))) break;
    // The cells before the first byte of another kind are their own UTF-8; the group goes
    // on after it, its cells stored again as they are.
    std::memcpy(rowChars + done, &eight, sizeof eight);
    std::memcpy(rowAttrs + done, &eightAttrs, sizeof eightAttrs);
    std::memcpy(at, &eight, sizeof eight);
    const size_t first = FirstMarked(outside);
    at = AppendGlyph(at + first, chars[done + first]);
    done += first + 1;
  }
  // The last few before the end as the eight up to it, those already in moved out and
  // blanks put after: stored whole when they are all printable ASCII.
  if (done < end && done + kGroup > end && end >= kGroup) {
    uint64_t last;
    std::memcpy(&last, chars + end - kGroup, sizeof last);
    const unsigned rest = static_cast<unsigned>(end - done);
    const uint64_t newOnes = (last >> (8 * (kGroup - rest))) | (kEachByte * kBlank << (8 * rest));
    if (OutsidePrintableAscii(newOnes) == 0) {
      std::memcpy(rowChars + end - kGroup, &last, sizeof last);
      std::memcpy(rowAttrs + end - kGroup, &eightAttrs, sizeof eightAttrs);
      std::memcpy(at, &newOnes, sizeof newOnes);
      at += rest;
      done = end;
    }
  }
  for (; done < count && !IsControl(chars[done]) && !IsStop(chars[done], stops); ++done) {
    rowChars[done] = chars[done];
    rowAttrs[done] = attr;
    at = AppendGlyph(at, chars[done]);
  }
  if (line.known) line.Appended(at, static_cast<uint8_t>(column + done));
  if (done != 0) output_.RowChanged(screen_.row);
  screen_.column = static_cast<uint8_t>(column + done);
  if (done == count || IsStop(chars[done], stops)) return done;
  if (chars[done] == kCarriageReturn) {
    const size_t next = done + 1;
    if (next == count || IsStop(chars[next], stops)) {
      screen_.column = 0;
      return next;
    }
    if (next + 1 == count && chars[next] == kLineFeed) {
      screen_.column = 0;
      LineFeed();
      return count;
    }
  }
  return done + WriteInPieces(chars + done, count - done, stops);
}

void HostConsole::Clear() {
  WipeScreen(screen_.attr);
}

void HostConsole::ClearEol() {
  BlankRow(screen_.row, screen_.column, screen_.attr);
}

void HostConsole::Goto(uint8_t column, uint8_t row) {
  if (!OnScreen(column, row)) return;
  screen_.column = static_cast<uint8_t>(column - 1);
  screen_.row = static_cast<uint8_t>(row - 1);
  CursorRowMoved();
}

// Setting a mode clears the screen as the video BIOS does, in light grey on black.
void HostConsole::SetVideoMode(uint8_t mode) {
  screen_.videoMode = mode;
  WipeScreen(kDefaultAttr);
}

void HostConsole::Delay(uint16_t milliseconds) {
  speaker_.NoteWait(milliseconds);
  output_.Flush();
  scheduler_.Wait(static_cast<uint64_t>(milliseconds) * kNanosPerMillisecond);
}

uint8_t HostConsole::CharAt(uint8_t column, uint8_t row) const {
  if (!OnScreen(column, row)) return 0;
  return screen_.CharsOf(static_cast<uint8_t>(row - 1))[column - 1];
}

uint8_t HostConsole::AttrAt(uint8_t column, uint8_t row) const {
  if (!OnScreen(column, row)) return 0;
  return screen_.AttrsOf(static_cast<uint8_t>(row - 1))[column - 1];
}

std::string HostConsole::RowText(uint8_t row) const {
  if (row < 1 || row > kPcScreenRows) return "";
  return screen_.RowText(static_cast<uint8_t>(row - 1), false);
}

void HostConsole::Reset() {
  output_.Discard();
  screen_.Reset();
  CursorRowMoved();
  output_.AllChanged();
}

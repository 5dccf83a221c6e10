#include "door/local_ansi.h"

#include "pc/console.h"
#include "pc/delay.h"
#include "pc/speaker.h"

LocalAnsiRecord LocalAnsiState;

namespace {

constexpr uint8_t kEscape = 27;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kFormFeed = 12;
constexpr uint8_t kBell = 7;
constexpr uint8_t kMaxPendingChars = 10;
constexpr uint8_t kBlank = ' ';

namespace Attr {
constexpr uint8_t Foreground = 0x0F;
constexpr uint8_t Background = 0xF0;
constexpr uint8_t BackgroundColour = 0x70;
constexpr uint8_t Bright = 0x08;
constexpr uint8_t Blink = 0x80;
constexpr uint8_t LightGreyOnBlack = 0x07;
constexpr uint8_t Blank = 0x00;
}  // namespace Attr

// PC colour number of each ANSI colour digit 0..7.
constexpr uint8_t kPcColourOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Largest cursor coordinate the console takes; anything larger is off the screen.
constexpr int kMaxCoordinate = 255;

LocalAnsiRecord& S = LocalAnsiState;

// The two tones of a BEL on the local screen.
constexpr uint16_t kHighHertz = 400;
constexpr uint16_t kHighMilliseconds = 150;
constexpr uint16_t kLowHertz = 300;
constexpr uint16_t kLowMilliseconds = 100;

// The BEL of the local screen: a high tone, then a lower one on the PC speaker.
void TwoToneBeep() {
  PcSpeakerOn(kHighHertz);
  PcDelay(kHighMilliseconds);
  PcSpeakerOn(kLowHertz);
  PcDelay(kLowMilliseconds);
  PcSpeakerOff();
}

void ResetParser() {
  S.ParserState = AnsiParser::PlainText;
  S.PendingChars.Clear();
  S.ParamCount = 1;
  for (uint8_t i = 0; i < kAnsiMaxParams; ++i) {
    S.ParamTexts[i].Clear();
    S.ParamMissing[i] = false;
  }
}

// The characters that plain text does not show as they are: ESC and those ShowPlain treats;
// LF on black is shown as it is.
constexpr uint32_t kLineFeedBit = 1ul << kLineFeed;
constexpr uint32_t kNotPlain =
    (1ul << kEscape) | kLineFeedBit | (1ul << kFormFeed) | (1ul << kBell);

// One character as text: FF clears, BEL beeps, any other goes to the console.
void ShowAsText(uint8_t ch) {
  if (ch == kFormFeed) {
    PcConsoleClear();
  } else if (ch == kBell) {
    TwoToneBeep();
  } else {
    PcConsoleWrite(ch);
  }
}

// Plain-text output of one character: LF in the foreground alone, so that a row it scrolls
// in is blank on black; FF and BEL as in ShowAsText.
void ShowPlain(uint8_t ch) {
  if (ch == kLineFeed) {
    uint8_t attr = PcConsoleAttr();
    if ((attr & Attr::Background) == 0) return PcConsoleWrite(ch);
    PcConsoleSetAttr(static_cast<uint8_t>(attr & Attr::Foreground));
    PcConsoleWrite(ch);
    PcConsoleSetAttr(attr);
  } else {
    ShowAsText(ch);
  }
}

// A sequence the interpreter cannot use: its characters go to the console as they are.
void EndAsText() {
  for (uint8_t i = 0; i < S.PendingChars.Length(); ++i)
    PcConsoleWrite(static_cast<uint8_t>(S.PendingChars.At(i)));
  ResetParser();
}

// An unknown command: the pending characters are shown, FF and BEL acting as such.
void ShowPendingAsText() {
  for (uint8_t i = 0; i < S.PendingChars.Length(); ++i)
    ShowAsText(static_cast<uint8_t>(S.PendingChars.At(i)));
}

uint16_t ParamValue(const ShortStringBase& digits) {
  uint32_t value = 0;
  for (uint8_t i = 0; i < digits.Length(); ++i)
    value = value * 10 + static_cast<uint32_t>(digits.At(i) - '0');
  return value > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(value);
}

void ReadParams() {
  for (uint8_t i = 0; i < kAnsiMaxParams; ++i) {
    S.ParamMissing[i] = S.ParamTexts[i].Empty();
    S.ParamValues[i] = S.ParamMissing[i] ? 1 : ParamValue(S.ParamTexts[i]);
  }
}

// Moves the cursor; a target past the right or bottom edge is left to the console, which
// keeps the cursor where it was.
void MoveCursor(int column, int row) {
  if (column < 1) column = 1;
  if (row < 1) row = 1;
  if (column > kMaxCoordinate || row > kMaxCoordinate) return;
  PcConsoleGoto(static_cast<uint8_t>(column), static_cast<uint8_t>(row));
}

uint8_t RightEdge() {
  return static_cast<uint8_t>(S.ScreenColumns);
}
uint8_t BottomEdge() {
  return static_cast<uint8_t>(S.ScreenRows);
}

void EraseInDisplay(uint16_t mode) {
  uint8_t column = PcConsoleColumn();
  uint8_t row = PcConsoleRow();
  if (mode == 0) {
    ClearRegion(column, row, RightEdge(), BottomEdge());
  } else if (mode == 1) {
    ClearRegion(1, 1, column, row);
  } else if (mode == 2) {
    PcConsoleClear();
  }
}

void EraseInLine(uint16_t mode) {
  uint8_t column = PcConsoleColumn();
  uint8_t row = PcConsoleRow();
  if (mode == 0) {
    PcConsoleClearEol();
  } else if (mode == 1) {
    ClearRegion(1, row, column, row);
  } else if (mode == 2) {
    ClearRegion(1, row, RightEdge(), row);
  }
}

uint8_t SwapHalves(uint8_t attr) {
  return static_cast<uint8_t>((attr << 4) | (attr >> 4));
}

void SelectRendition(uint16_t value) {
  uint8_t attr = PcConsoleAttr();
  if (S.ReverseOn) attr = SwapHalves(attr);
  uint8_t foreground = attr & Attr::Foreground;
  uint8_t background = attr & Attr::Background;
  if (value == 0) {
    attr = Attr::LightGreyOnBlack;
    S.BoldOn = false;
    S.BlinkOn = false;
    S.ReverseOn = false;
  } else if (value == 1 || value == 4) {
    S.BoldOn = true;  // underline is shown as high intensity
  } else if (value == 5 || value == 6) {
    S.BlinkOn = true;
  } else if (value == 7) {
    S.ReverseOn = true;
  } else if (value == 8) {
    attr = Attr::Blank;
  } else if (value == 27) {
    S.ReverseOn = false;
  } else if (value >= 30 && value <= 37) {
    attr = static_cast<uint8_t>(background | kPcColourOfAnsi[value - 30]);
  } else if (value >= 40 && value <= 47) {
    attr = static_cast<uint8_t>(foreground |
                                ((kPcColourOfAnsi[value - 40] << 4) & Attr::BackgroundColour));
  }
  if (S.ReverseOn) attr = SwapHalves(attr);
  if (S.BoldOn) attr |= Attr::Bright;
  if (S.BlinkOn) attr |= Attr::Blink;
  PcConsoleSetAttr(attr);
}

void CarryOut(uint8_t command) {
  ReadParams();
  uint16_t* v = S.ParamValues;
  if ((command == 'J' || command == 'K') && S.ParamMissing[0]) v[0] = 2;
  if (command >= 'A' && command <= 'D' && v[0] == 0) v[0] = 1;
  int column = PcConsoleColumn();
  int row = PcConsoleRow();
  switch (command) {
    case 'H':
    case 'f':
      MoveCursor(v[1], v[0]);
      break;
    case 'A':
      MoveCursor(column, row - v[0]);
      break;
    case 'B':
      MoveCursor(column, row + v[0]);
      break;
    case 'C':
      MoveCursor(column + v[0], row);
      break;
    case 'D':
      MoveCursor(column - v[0], row);
      break;
    case 'J':
      EraseInDisplay(v[0]);
      break;
    case 'K':
      EraseInLine(v[0]);
      break;
    case 'h':
    case 'l':
      break;  // screen mode changes are not carried out
    case 'm':
      for (uint8_t i = 0; i < S.ParamCount; ++i) SelectRendition(v[i]);
      break;
    case 's':
      S.SavedColumn = static_cast<uint8_t>(column);
      S.SavedRow = static_cast<uint8_t>(row);
      break;
    case 'u':
      PcConsoleGoto(S.SavedColumn, S.SavedRow);
      break;
    default:
      ShowPendingAsText();
      break;
  }
  ResetParser();
}

void InSequence(uint8_t ch) {
  if (ch >= '0' && ch <= '9') {
    S.ParamTexts[S.ParamCount - 1].Append(static_cast<char>(ch));
    S.ParserState = AnsiParser::InNumber;
  } else if (ch == '=' || ch == '?') {
    // private-mode markers: ignored
  } else if (ch == ';') {
    if (S.ParserState == AnsiParser::AfterSemicolon || S.ParamCount == kAnsiMaxParams) {
      EndAsText();
    } else {
      S.ParserState = AnsiParser::AfterSemicolon;
      ++S.ParamCount;
    }
  } else {
    CarryOut(ch);
  }
}

// A character in plain text: ESC starts a sequence, any other is shown or acts at once.
void InPlainText(uint8_t ch) {
  if (ch == kEscape) {
    S.ParserState = AnsiParser::AfterEscape;
  } else {
    ShowPlain(ch);
  }
}

}  // namespace

void LocalAnsiReset() {
  S = LocalAnsiRecord{};
}

void LocalAnsi(uint8_t ch) {
  if (S.PendingChars.Length() < kMaxPendingChars) S.PendingChars.Append(static_cast<char>(ch));
  switch (S.ParserState) {
    case AnsiParser::PlainText:
      InPlainText(ch);
      S.PendingChars.Clear();
      break;
    case AnsiParser::AfterEscape:
      if (ch == '[') {
        S.ParserState = AnsiParser::AfterBracket;
      } else {
        EndAsText();
      }
      break;
    default:
      InSequence(ch);
      break;
  }
}

void LocalAnsiText(const char* chars, size_t count) {
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(chars);
  size_t i = 0;
  while (i < count) {
    if (S.ParserState != AnsiParser::PlainText) {
      LocalAnsi(bytes[i++]);
      continue;
    }
    // The console leaves the parser's state and the attribute alone, so a run goes to it
    // whole.
    const bool onBlack = (PcConsoleAttr() & Attr::Background) == 0;
    i += PcConsoleWriteUntil(bytes + i, count - i, onBlack ? kNotPlain & ~kLineFeedBit : kNotPlain);
    if (i == count) return;
    // In plain text nothing is pending, so this is LocalAnsi's step.
    InPlainText(bytes[i++]);
  }
}

void ClearRegion(uint8_t fromColumn, uint8_t fromRow, uint8_t toColumn, uint8_t toRow) {
  uint8_t column = PcConsoleColumn();
  uint8_t row = PcConsoleRow();
  uint8_t right = RightEdge();
  // One stretch of a row: to the right edge with clear-to-end-of-line, otherwise blanks.
  auto blank = [right](uint8_t from, uint8_t to, uint8_t onRow) {
    PcConsoleGoto(from, onRow);
    if (to >= right) {
      PcConsoleClearEol();
    } else {
      for (int c = from; c <= to; ++c) PcConsoleWrite(kBlank);
    }
  };
  if (fromRow == toRow) {
    blank(fromColumn, toColumn, fromRow);
  } else {
    blank(fromColumn, right, fromRow);
    for (int r = fromRow + 1; r < toRow; ++r) blank(1, right, static_cast<uint8_t>(r));
    blank(1, toColumn, toRow);
  }
  PcConsoleGoto(column, row);
}

void WriteLocal(const ShortStringBase& text) {
  LocalAnsiText(text.Data(), text.Length());
}

#include "door/header_box.h"

#include "door/door_state.h"
#include "door/local_ansi.h"
#include "pc/console.h"

namespace {

constexpr uint8_t kTitleWidth = 33;
constexpr uint8_t kCreditWidth = 32;

// Code page 437 line drawing.
constexpr char kTopLeft = '\xDA';
constexpr char kTopRight = '\xBF';
constexpr char kBottomLeft = '\xC0';
constexpr char kBottomRight = '\xD9';
constexpr char kVertical = '\xB3';

// Bright white for the funnel and the texts, dark grey for the frame.
constexpr char kBright[] = "\x1b[0;1m";
constexpr char kFrame[] = "\x1b[1;8m";
constexpr char kLineEnd[] = "\r\n";

struct CursorPosition {
  uint8_t column;
  uint8_t row;
};

CursorPosition Cursor() {
  return {PcConsoleColumn(), PcConsoleRow()};
}

void Repeat(ShortStringBase& line, char ch, uint8_t count) {
  for (uint8_t i = 0; i < count; ++i) line.Append(ch);
}

void WriteTopLine() {
  String255 line;
  Repeat(line, ' ', 37);
  line.Append(kBright);
  Repeat(line, '_', 6);
  line.Append(kFrame);
  line.Append(kLineEnd);
  WriteLocal(line);
}

// A frame line: its corners, and the funnel's piece in bright white between two runs of
// the frame's horizontal line.
void WriteFrameLine(char left, uint8_t before, const char* funnel, uint8_t after, char right) {
  String255 line;
  line.Append(left);
  Repeat(line, kLineChar, before);
  line.Append(kBright);
  line.Append(funnel);
  line.Append(kFrame);
  Repeat(line, kLineChar, after);
  line.Append(right);
  line.Append(kLineEnd);
  WriteLocal(line);
}

void WriteMiddleStart() {
  String255 line;
  line.Append(kVertical);
  line.Append(' ');
  WriteLocal(line);
}

void WriteMiddleFunnel() {
  String255 line;
  Repeat(line, ' ', 36);
  line.Append(kBright);
  line.Append("\\  /");
  line.Append(kFrame);
  Repeat(line, ' ', 3);
  WriteLocal(line);
}

void WriteMiddleEnd() {
  String255 line;
  Repeat(line, ' ', 33);
  line.Append(kVertical);
  line.Append(kLineEnd);
  WriteLocal(line);
}

// A row remembered before the screen scrolled `scrolled` rows up.
uint8_t ScrolledRow(uint8_t row, uint16_t scrolled) {
  return scrolled < row ? static_cast<uint8_t>(row - scrolled) : 1;
}

void WriteAt(CursorPosition position, const ShortStringBase& text, bool lineEnd) {
  PcConsoleGoto(position.column, position.row);
  String255 line(kBright);
  line.Append(text);
  if (lineEnd) line.Append(kLineEnd);
  WriteLocal(line);
}

}  // namespace

void ShowHeaderBox(const ShortStringBase& title, const ShortStringBase& credit) {
  ShortString<kTitleWidth> shortTitle(title);
  ShortString<kCreditWidth> shortCredit(credit);
  WriteTopLine();
  WriteFrameLine(kTopLeft, 36, "\\    /", 35, kTopRight);
  WriteMiddleStart();
  CursorPosition titleAt = Cursor();
  uint16_t scrollsBefore = PcConsoleScrollCount();
  WriteMiddleFunnel();
  CursorPosition creditAt = Cursor();
  WriteMiddleEnd();
  WriteFrameLine(kBottomLeft, 38, "\\/", 37, kBottomRight);
  uint16_t scrolled = static_cast<uint16_t>(PcConsoleScrollCount() - scrollsBefore);
  titleAt.row = ScrolledRow(titleAt.row, scrolled);
  creditAt.row = ScrolledRow(creditAt.row, scrolled);
  WriteAt(titleAt, shortTitle, false);
  WriteAt(creditAt, shortCredit, true);
  WriteLocal(ShortString<2>(kLineEnd));
}

// The screen's memory: blank rows, the last row with text, rows as UTF-8.
#include "pc/host/console/console_screen.h"

#include <cstring>

#include "pc/host/console/cp437_table.h"

namespace {

// Printable ASCII is its own glyph and its own UTF-8.
constexpr uint8_t kFirstAscii = 0x20;
constexpr uint8_t kLastAscii = 0x7E;

constexpr bool AsciiIsItsOwnGlyph() {
  for (int ch = kFirstAscii; ch <= kLastAscii; ++ch)
    if (kCp437Utf8.glyphs[ch].length != 1 || kCp437Utf8.glyphs[ch].bytes[0] != ch) return false;
  return true;
}
static_assert(AsciiIsItsOwnGlyph(), "printable ASCII goes out as it is");
static_assert(kRowUtf8Capacity == kPcScreenColumns * sizeof(Utf8Glyph::bytes),
              "room for a whole row of the longest glyphs");

}  // namespace

uint8_t RowTextLength(const uint8_t* chars) {
  // Trailing blanks eight at a time, the rest (and 00h cells) one by one.
  constexpr uint64_t kEightBlanks = 0x0101010101010101ull * kBlank;
  static_assert(kPcScreenColumns % sizeof(uint64_t) == 0, "a row is whole groups of eight");
  uint8_t length = kPcScreenColumns;
  for (; length > 0; length = static_cast<uint8_t>(length - sizeof(uint64_t))) {
    uint64_t eight;
    std::memcpy(&eight, chars + length - sizeof eight, sizeof eight);
    if (eight != kEightBlanks) break;
  }
  while (length > 0 && IsBlankChar(chars[length - 1])) --length;
  return length;
}

void ConsoleScreen::Reset() {
  std::memset(chars, kBlank, sizeof chars);
  std::memset(attrs, kDefaultAttr, sizeof attrs);
  for (RowLine& line : lines) line.Blank();
  top = 0;
  column = 0;
  row = 0;
  attr = kDefaultAttr;
  videoMode = kTextVideoMode;
  direct = true;
  scrollCount = 0;
}

int ConsoleScreen::LastNonBlankRow() const {
  for (int r = kPcScreenRows - 1; r >= 0; --r)
    if (RowTextLength(CharsOf(static_cast<uint8_t>(r))) > 0) return r;
  return -1;
}

size_t ConsoleScreen::RowUtf8(uint8_t row, uint8_t length, char* text) const {
  const uint8_t* const cells = CharsOf(row);
  char* at = text;
  // Eight cells at once when they are all printable ASCII.
  auto glyph = [&at](uint8_t ch) { at = AppendGlyph(at, ch); };
  constexpr size_t kGroup = sizeof(uint64_t);
  size_t done = 0;
  for (; done + kGroup <= length; done += kGroup) {
    uint64_t eight;
    std::memcpy(&eight, cells + done, sizeof eight);
    if (AllPrintableAscii(eight)) {
      std::memcpy(at, &eight, sizeof eight);
      at += sizeof eight;
      continue;
    }
    for (size_t n = 0; n < kGroup; ++n) glyph(cells[done + n]);
  }
  // The odd end: when the eight cells up to it are all printable ASCII, the ones among them
  // already out went as one byte each, at the end of the text, so the eight go out again
  // over them.
  const size_t rest = length - done;
  if (rest != 0 && length >= kGroup) {
    uint64_t last;
    std::memcpy(&last, cells + length - kGroup, sizeof last);
    if (AllPrintableAscii(last)) {
      std::memcpy(at - (kGroup - rest), &last, sizeof last);
      return static_cast<size_t>(at + rest - text);
    }
  }
  for (; done < length; ++done) glyph(cells[done]);
  return static_cast<size_t>(at - text);
}

size_t ConsoleScreen::LineUtf8(uint8_t row, char* line) const {
  size_t length = RowUtf8(row, RowTextLength(CharsOf(row)), line);
  line[length++] = '\n';
  return length;
}

void ConsoleScreen::NoteShown(uint8_t row, uint8_t column, const uint8_t* shown, size_t count) {
  RowLine& line = *LineOf(row);
  char* at = line.AppendAt(column);
  for (size_t n = 0; n < count; ++n) at = AppendGlyph(at, shown[n]);
  if (line.known) line.Appended(at, static_cast<uint8_t>(column + count));
}

void ConsoleScreen::AppendRowUtf8(std::string* out, uint8_t row, bool trimmed) const {
  const uint8_t length = trimmed ? RowTextLength(CharsOf(row)) : kPcScreenColumns;
  char text[kRowUtf8Capacity];
  out->append(text, RowUtf8(row, length, text));
}

std::string ConsoleScreen::RowText(uint8_t row, bool trimmed) const {
  std::string text;
  AppendRowUtf8(&text, row, trimmed);
  return text;
}

// The final screen of the simulated PC, as its dump file gives it.
#pragma once

#include <string>
#include <vector>

struct ScreenDump {
  std::vector<std::string> rows;   // 25 rows of 80 characters, UTF-8
  std::vector<std::string> attrs;  // 25 rows of 160 hex digits, two per cell
  int cursorColumn = 0, cursorRow = 0;
  // Row `row1` (1 = top) without its trailing blanks; "" for a row not in the dump.
  std::string RowText(int row1) const;
  // Rows 1..count without their trailing blanks.
  std::vector<std::string> RowTexts(int count = 25) const;
  // Every row as a line, as the simulated PC writes the screen to a stdout that is not a
  // terminal: down to the last row that is not blank.
  std::string Text() const;
  // The characters of columns first..last of a row (1 = left), each its UTF-8 glyph.
  std::string Cells(int row1, int first, int last) const;
  // The attributes of columns first..last of a row as hex text, two digits a cell.
  std::string Attrs(int row1, int first, int last) const;
  // The attribute of one cell.
  int Attr(int column1, int row1) const;
};

// `count` cells of attribute `attr` as ScreenDump::Attrs gives them.
std::string AttrRun(int attr, int count);

// The dump in `file`; an empty screen when there is none.
ScreenDump ReadScreenDump(const std::string& file);

// `rows` without the blank ones at the end, each followed by a line end.
std::string LinesOf(std::vector<std::string> rows);

#include "terminal_fixture.h"
#include "pc/host/program_machine.h"

#include <cstdio>
#include <fstream>

PcScreen CurrentPcScreen() {
  PcScreen screen(25, std::vector<PcCell>(80));
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      PcCell& cell = screen[row - 1][column - 1];
      cell.ch = PcHostScreenChar(static_cast<uint8_t>(column), static_cast<uint8_t>(row));
      cell.attr = PcHostScreenAttr(static_cast<uint8_t>(column), static_cast<uint8_t>(row));
    }
  }
  return screen;
}

bool DumpedScreen::Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string line;
  rows.clear();
  attrs.clear();
  for (int i = 0; i < 25 && std::getline(in, line); ++i) rows.push_back(line);
  for (int i = 0; i < 25 && std::getline(in, line); ++i) attrs.push_back(line);
  if (!std::getline(in, line)) return false;
  return std::sscanf(line.c_str(), "%d %d", &column, &row) == 2 && rows.size() == 25 &&
         attrs.size() == 25;
}

int DumpedScreen::Attr(int column, int row) const {
  return std::stoi(attrs[row - 1].substr(static_cast<size_t>(2 * (column - 1)), 2), nullptr, 16);
}

namespace {

// The UTF-8 characters of a text, one string each.
std::vector<std::string> Utf8Chars(const std::string& text) {
  std::vector<std::string> chars;
  for (size_t i = 0; i < text.size();) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 4;
    chars.push_back(text.substr(i, length));
    i += length;
  }
  return chars;
}

bool IsBlank(const std::string& ch) {
  return ch == " " || ch == "\xC2\xA0";
}

}  // namespace

std::vector<std::string> ScreenDifferences(const PaneScreen& pane, int firstLine,
                                           const std::vector<std::string>& glyphRows,
                                           const std::vector<std::vector<int>>& attrRows,
                                           int rowCount, Compare mode) {
  std::vector<std::string> differences;
  for (int row = 1; row <= rowCount; ++row) {
    std::vector<std::string> glyphs = Utf8Chars(glyphRows[row - 1]);
    int line = firstLine + row - 1;
    for (int column = 1; column <= 80; ++column) {
      const std::string expected =
          column <= static_cast<int>(glyphs.size()) ? glyphs[column - 1] : " ";
      const int expectedAttr = attrRows[row - 1][column - 1];
      const TermCell& cell = pane.At(column, line);
      const int shownAttr = PcAttrOf(cell);
      bool same;
      if (IsBlank(expected) && mode == Compare::BlanksByBg) {
        same = IsBlank(cell.ch) &&
               (!cell.reported ||
                (shownAttr >= 0 && ((shownAttr >> 4) & 7) == ((expectedAttr >> 4) & 7)));
      } else {
        same = cell.ch == expected && shownAttr == expectedAttr;
      }
      if (!same && differences.size() < 20) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "row %d column %d: expected '%s' attr %02X, pane '%s' attr %02X", row, column,
                      expected.c_str(), expectedAttr, cell.ch.c_str(), shownAttr & 0xFF);
        differences.push_back(text);
      }
    }
  }
  return differences;
}

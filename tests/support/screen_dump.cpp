// Reading the screen dump and its rows.
#include "screen_dump.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kScreenRows = 25;

}  // namespace

std::string ScreenDump::RowText(int row1) const {
  if (row1 < 1 || row1 > static_cast<int>(rows.size())) return "";
  std::string text = rows[row1 - 1];
  size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? "" : text.substr(0, end + 1);
}

std::vector<std::string> ScreenDump::RowTexts(int count) const {
  std::vector<std::string> texts;
  for (int row = 1; row <= count; ++row) texts.push_back(RowText(row));
  return texts;
}

std::string ScreenDump::Text() const {
  return LinesOf(RowTexts(kScreenRows));
}

std::string ScreenDump::Cells(int row1, int first, int last) const {
  if (row1 < 1 || row1 > static_cast<int>(rows.size())) return "";
  const std::string& text = rows[row1 - 1];
  std::string cells;
  int column = 1;
  for (size_t at = 0; at < text.size() && column <= last; ++column) {
    size_t width = 1;
    unsigned char lead = static_cast<unsigned char>(text[at]);
    if (lead >= 0xF0)
      width = 4;
    else if (lead >= 0xE0)
      width = 3;
    else if (lead >= 0xC0)
      width = 2;
    if (column >= first) cells += text.substr(at, width);
    at += width;
  }
  return cells;
}

std::string ScreenDump::Attrs(int row1, int first, int last) const {
  if (row1 < 1 || row1 > static_cast<int>(attrs.size())) return "";
  return attrs[row1 - 1].substr(2 * (first - 1), 2 * (last - first + 1));
}

int ScreenDump::Attr(int column1, int row1) const {
  std::string hex = Attrs(row1, column1, column1);
  return hex.size() == 2 ? std::stoi(hex, nullptr, 16) : -1;
}

std::string AttrRun(int attr, int count) {
  static const char kDigits[] = "0123456789ABCDEF";
  const char cell[2] = {kDigits[(attr >> 4) & 15], kDigits[attr & 15]};
  std::string text;
  for (int i = 0; i < count; ++i) text.append(cell, 2);
  return text;
}

ScreenDump ReadScreenDump(const std::string& file) {
  ScreenDump screen;
  std::ifstream in(file, std::ios::binary);
  std::string line;
  for (int i = 0; i < kScreenRows && std::getline(in, line); ++i) screen.rows.push_back(line);
  for (int i = 0; i < kScreenRows && std::getline(in, line); ++i) screen.attrs.push_back(line);
  if (std::getline(in, line)) {
    std::istringstream cursor(line);
    cursor >> screen.cursorColumn >> screen.cursorRow;
  }
  return screen;
}

std::string LinesOf(std::vector<std::string> rows) {
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  std::string text;
  for (const std::string& row : rows) text += row + "\n";
  return text;
}

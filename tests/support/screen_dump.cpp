// Reading a row of the screen dump.
#include <string>

#include "program_run.h"

std::string ScreenDump::RowText(int row1) const {
  if (row1 < 1 || row1 > static_cast<int>(rows.size())) return "";
  std::string text = rows[row1 - 1];
  size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? "" : text.substr(0, end + 1);
}

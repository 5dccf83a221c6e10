#include "text_table.h"

#include <algorithm>

#include "cp437_utf8.h"

namespace toolcommon {

std::vector<size_t> TitleWidths(const std::vector<Column>& columns) {
  std::vector<size_t> widths;
  for (const Column& column : columns) widths.push_back(std::string(column.title).size());
  return widths;
}

void FitWidths(const std::vector<std::string>& cells, std::vector<size_t>* widths) {
  for (size_t c = 0; c < cells.size() && c < widths->size(); ++c)
    (*widths)[c] = std::max((*widths)[c], Utf8Width(cells[c]));
}

std::string TableLine(const std::vector<std::string>& cells, const std::vector<Column>& columns,
                      const std::vector<size_t>& widths) {
  std::string line;
  for (size_t c = 0; c < cells.size() && c < columns.size() && c < widths.size(); ++c) {
    if (c > 0) line += "  ";
    const size_t cellWidth = Utf8Width(cells[c]);
    const std::string padding(widths[c] > cellWidth ? widths[c] - cellWidth : 0, ' ');
    line += columns[c].align == Align::Right ? padding + cells[c] : cells[c] + padding;
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line + '\n';
}

std::string TableHeader(const std::vector<Column>& columns, const std::vector<size_t>& widths) {
  std::vector<std::string> titles, rules;
  for (size_t c = 0; c < columns.size() && c < widths.size(); ++c) {
    titles.push_back(columns[c].title);
    rules.push_back(std::string(widths[c], '-'));
  }
  return TableLine(titles, columns, widths) + TableLine(rules, columns, widths);
}

}  // namespace toolcommon

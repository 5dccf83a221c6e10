// Aligned tables for people: cells padded to their column's width (counted in characters
// of UTF-8 text), two blanks between columns, no blanks at the end of a line.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace toolcommon {

enum class Align { Left, Right };

struct Column {
  const char* title;
  Align align;
};

// The columns' widths, as wide as their titles to begin with.
std::vector<size_t> TitleWidths(const std::vector<Column>& columns);
// Widens `widths` so that `cells` fit.
void FitWidths(const std::vector<std::string>& cells, std::vector<size_t>* widths);

// One line of cells; a cell wider than its column is shown whole.
std::string TableLine(const std::vector<std::string>& cells, const std::vector<Column>& columns,
                      const std::vector<size_t>& widths);
// The titles' line and a line of hyphens under them.
std::string TableHeader(const std::vector<Column>& columns, const std::vector<size_t>& widths);

}  // namespace toolcommon

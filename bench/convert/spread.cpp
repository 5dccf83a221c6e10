/*
 * Sorts a copy and picks by position.
 */
#include "spread.h"

#include <algorithm>

Spread SpreadOf(std::vector<double> values) {
  if (values.empty()) return Spread{};
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  // Of 5 values both indices are 2; of 4, 1 and 2.
  return {values.front(), (values[(n - 1) / 2] + values[n / 2]) / 2, values.back()};
}

// The spread of a benchmark's repeated figures: least, median and greatest.
#pragma once

#include <vector>

struct Spread {
  double min = 0;
  double median = 0;  // of an even count, the mean of the middle two
  double max = 0;
};

// The spread of `values`; all zero when there are none.
Spread SpreadOf(std::vector<double> values);

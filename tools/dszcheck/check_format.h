// Checked lines and warnings as text: an aligned table with the warnings under it for
// people, CSV (one row a line; the warnings go to standard error) or JSON (an object with
// the lines and the warnings) for programs. All output is UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "log_check.h"
#include "tool_arguments.h"

namespace dszcheck {

using toolcommon::OutputFormat;

// Formats lines in order: Header(), Line() for each, then End(). A table's columns are as
// wide as their titles until FitTo() widens them.
class CheckFormatter {
 public:
  explicit CheckFormatter(OutputFormat format);

  void FitTo(const CheckedLine& line);

  std::string Header() const;
  std::string Line(const CheckedLine& line);
  // The end, with the counts of `checker` and its warnings (CSV has none of them).
  std::string End(const LogChecker& checker, const std::vector<std::string>& warnings) const;

 private:
  OutputFormat format_;
  std::vector<size_t> widths_;
  size_t lines_ = 0;
};

}  // namespace dszcheck

// The options that the tools share: --help (or -h), --csv, --json, and "--" ending the
// options; every other argument is positional.
#pragma once

#include <string>
#include <vector>

namespace toolcommon {

enum class OutputFormat { Table, Csv, Json };

struct ToolArguments {
  bool help = false;
  OutputFormat format = OutputFormat::Table;
  std::vector<std::string> positional;
};

// Reads `args` in order; help ends the reading. An argument that begins with "-" is an
// option, unless it is "-" alone or, with `signedNumbers`, a "-" before a digit or "$" (a
// negative number). False, with a message that begins with "<tool>: " in `*err`, for an
// unknown option or for --csv with --json.
bool ReadToolArguments(const char* tool, const std::vector<std::string>& args, bool signedNumbers,
                       ToolArguments* out, std::string* err);

}  // namespace toolcommon

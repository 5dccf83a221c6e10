#include "tool_arguments.h"

namespace toolcommon {
namespace {

bool LooksLikeOption(const std::string& arg, bool signedNumbers) {
  if (arg.size() < 2 || arg[0] != '-') return false;
  const bool number = (arg[1] >= '0' && arg[1] <= '9') || arg[1] == '$';
  return !(signedNumbers && number);
}

}  // namespace

bool ReadToolArguments(const char* tool, const std::vector<std::string>& args, bool signedNumbers,
                       ToolArguments* out, std::string* err) {
  *out = ToolArguments();
  bool formatGiven = false;
  bool optionsEnded = false;
  for (const std::string& arg : args) {
    if (optionsEnded || !LooksLikeOption(arg, signedNumbers)) {
      out->positional.push_back(arg);
    } else if (arg == "--help" || arg == "-h") {
      out->help = true;
      return true;
    } else if (arg == "--csv" || arg == "--json") {
      const OutputFormat chosen = arg == "--csv" ? OutputFormat::Csv : OutputFormat::Json;
      if (formatGiven && chosen != out->format) {
        *err += std::string(tool) + ": --csv and --json cannot be used together\n";
        return false;
      }
      out->format = chosen;
      formatGiven = true;
    } else if (arg == "--") {
      optionsEnded = true;
    } else {
      *err += std::string(tool) + ": unknown option " + arg + " (try --help)\n";
      return false;
    }
  }
  return true;
}

}  // namespace toolcommon

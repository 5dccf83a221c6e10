// The dszcheck command line: options, reading the log, choosing the output, the exit
// level. Kept apart from main() so that tests can run it in-process.
#pragma once

#include <string>
#include <vector>

#include "tool_output.h"
#include "tools/exit_code.h"

namespace dszcheck {

namespace ExitCode = ToolExitCode;
using TextSink = toolcommon::TextSink;

extern const char kHelpText[];

// Runs the command with `args` (without the program name); the output goes to `out` line
// by line, messages to `err`. Returns the exit level: 0 nothing to warn about, 1 warnings,
// 2 wrong usage, a log that cannot be read or output that cannot be written.
int RunDszcheck(const std::vector<std::string>& args, const TextSink& out, std::string* err);

// The same with all the output collected in `out`.
int RunDszcheck(const std::vector<std::string>& args, std::string* out, std::string* err);

}  // namespace dszcheck

// The pcetrans command line: options, reading the file, choosing the output. Kept apart
// from main() so that tests can run it in-process.
#pragma once

#include <string>
#include <vector>

#include "tool_output.h"
#include "tools/exit_code.h"

namespace pcetrans {

namespace ExitCode = ToolExitCode;

using TextSink = toolcommon::TextSink;

extern const char kHelpText[];

// Runs the command with `args` (without the program name); the rows go to `out` record by
// record, messages to `err`. Returns the exit code.
int RunPcetrans(const std::vector<std::string>& args, const TextSink& out, std::string* err);

// The same with all the output collected in `out`.
int RunPcetrans(const std::vector<std::string>& args, std::string* out, std::string* err);

}  // namespace pcetrans

// The pcetrans command line: options, reading the file, choosing the output. Kept apart
// from main() so that tests can run it in-process.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/exit_code.h"

namespace pcetrans {

namespace ExitCode = ToolExitCode;

// Takes the output as it is made; false when it cannot be written.
using TextSink = std::function<bool(const std::string&)>;

extern const char kHelpText[];

// Runs the command with `args` (without the program name); the rows go to `out` record by
// record, messages to `err`. Returns the exit code.
int RunPcetrans(const std::vector<std::string>& args, const TextSink& out, std::string* err);

// The same with all the output collected in `out`.
int RunPcetrans(const std::vector<std::string>& args, std::string* out, std::string* err);

}  // namespace pcetrans

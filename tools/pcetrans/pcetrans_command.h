// The pcetrans command line: options, reading the file, choosing the output. Kept apart
// from main() so that tests can run it in-process.
#pragma once

#include <string>
#include <vector>

namespace pcetrans {

namespace ExitCode {
constexpr int Ok = 0;
constexpr int BadFile = 1;  // missing, unreadable, or not a whole number of records
constexpr int Usage = 2;
}  // namespace ExitCode

extern const char kHelpText[];

// Runs the command with `args` (without the program name); what it prints goes to `out`
// and `err`. Returns the exit code.
int RunPcetrans(const std::vector<std::string>& args, std::string* out, std::string* err);

}  // namespace pcetrans

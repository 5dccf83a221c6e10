// vxhost: makes and shows the host's files. Run with --help for the usage.
#pragma once

#include <string>
#include <vector>

#include "tools/exit_code.h"

namespace vxhost {

namespace ExitCode = ToolExitCode;

// `args` without the program's name. Listings go to `out`, messages to `err`.
int RunVxhost(const std::vector<std::string>& args, std::string* out, std::string* err);

}  // namespace vxhost

// vxhost: makes and shows the host's files. Run with --help for the usage.
#pragma once

#include <string>
#include <vector>

namespace vxhost {

namespace ExitCode {
constexpr int Ok = 0;
constexpr int Usage = 1;
constexpr int BadFile = 2;
}  // namespace ExitCode

// `args` without the program's name. Listings go to `out`, messages to `err`.
int RunVxhost(const std::vector<std::string>& args, std::string* out, std::string* err);

}  // namespace vxhost

// vxhost --help: the usage and every field option, from the field table.
#pragma once

#include <string>

namespace vxhost {

std::string HelpText();

}  // namespace vxhost

// The exit levels of the tools (pcetrans, vxhost), one convention for both.
#pragma once

namespace ToolExitCode {
constexpr int Ok = 0;
// The file cannot be read or written, or is not what it should be; or the output cannot
// be written.
constexpr int BadFile = 1;
// Wrong usage: an unknown option or command, a missing or bad argument.
constexpr int Usage = 2;
}  // namespace ToolExitCode

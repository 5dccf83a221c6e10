// The exit levels of the tools (pcetrans, vxhost, dszcheck), one convention for all.
#pragma once

namespace ToolExitCode {
constexpr int Ok = 0;
// The file cannot be read or written, or is not what it should be; or the output cannot
// be written.
constexpr int BadFile = 1;
// Wrong usage: an unknown option or command, a missing or bad argument.
constexpr int Usage = 2;

// dszcheck, which checks a file rather than showing it: the file holds something to warn
// about (1); or it cannot be checked at all: wrong usage, a log that cannot be read, output
// that cannot be written (2, as Usage).
constexpr int Warnings = 1;
constexpr int NotChecked = Usage;
}  // namespace ToolExitCode

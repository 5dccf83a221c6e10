// Where a tool's output goes: to a sink that takes it piece by piece, so that a tool run
// in-process by a test collects it and the program writes it to standard output.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace toolcommon {

// Takes the output as it is made; false when it cannot be written.
using TextSink = std::function<bool(const std::string&)>;

// A sink that appends everything to `*out`.
TextSink CollectInto(std::string* out);

// A tool's entry: its arguments (without the program name), the sink for its output,
// messages collected in `err`; returns the exit code.
using ToolRun = int (*)(const std::vector<std::string>& args, const TextSink& out,
                        std::string* err);

// Runs `run` as the program `tool`: output to standard output, messages to standard
// error after it. When standard output cannot be written, says so and returns
// `outputFailedCode`, unless `run` failed already.
int RunOnStandardOutput(const char* tool, ToolRun run, int argc, char** argv, int outputFailedCode);

}  // namespace toolcommon

#include "tool_output.h"

#include <cstdio>

namespace toolcommon {

TextSink CollectInto(std::string* out) {
  return [out](const std::string& text) {
    *out += text;
    return true;
  };
}

int RunOnStandardOutput(const char* tool, ToolRun run, int argc, char** argv,
                        int outputFailedCode) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::string err;
  const int code = run(
      args,
      [](const std::string& text) {
        return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
      },
      &err);
  const bool flushed = std::fflush(stdout) == 0;
  std::fwrite(err.data(), 1, err.size(), stderr);
  if (!flushed && code == 0) {
    std::perror((std::string(tool) + ": writing output").c_str());
    return outputFailedCode;
  }
  return code;
}

}  // namespace toolcommon

// pcetrans: shows a transfer record file. See pcetrans --help.
#include <cstdio>
#include <string>
#include <vector>

#include "pcetrans_command.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string err;
  const int code = pcetrans::RunPcetrans(
      args,
      [](const std::string& text) {
        return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
      },
      &err);
  const bool flushed = std::fflush(stdout) == 0;
  std::fwrite(err.data(), 1, err.size(), stderr);
  if (!flushed && code == pcetrans::ExitCode::Ok) {
    std::perror("pcetrans: writing output");
    return pcetrans::ExitCode::BadFile;
  }
  return code;
}

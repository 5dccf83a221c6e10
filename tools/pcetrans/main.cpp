// pcetrans: shows a transfer record file. See pcetrans --help.
#include <cstdio>
#include <string>
#include <vector>

#include "pcetrans_command.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string out;
  std::string err;
  int code = pcetrans::RunPcetrans(args, &out, &err);
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fwrite(err.data(), 1, err.size(), stderr);
  if (std::fflush(stdout) != 0 && code == pcetrans::ExitCode::Ok) {
    std::perror("pcetrans: writing output");
    return pcetrans::ExitCode::BadFile;
  }
  return code;
}

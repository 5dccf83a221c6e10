// vxhost: makes and shows the host's files. See vxhost --help.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "host_file_command.h"

int main(int argc, char** argv) {
  // Past a file-size limit a write fails and is reported, instead of ending vxhost.
  std::signal(SIGXFSZ, SIG_IGN);
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string out;
  std::string err;
  int code = vxhost::RunVxhost(args, &out, &err);
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fwrite(err.data(), 1, err.size(), stderr);
  return code;
}

// Writes the bytes of the file $ANSI_FEED_STREAM to the local screen through WriteLocal,
// brings the terminal up to date, creates $ANSI_FEED_READY and waits (at most 30 s) for
// $ANSI_FEED_RELEASE to exist before it ends, so that the screen can be read while the
// program still runs.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "door/local_ansi.h"
#include "pc/dos_process.h"
#include "pc/host/console_output.h"
#include "pc/program.h"

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? "" : value;
}

bool Exists(const std::string& path) {
  struct stat info;
  return !path.empty() && stat(path.c_str(), &info) == 0;
}

}  // namespace

void ProgramMain() {
  std::ifstream in(Env("ANSI_FEED_STREAM"), std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  const std::string bytes = content.str();
  for (size_t at = 0; at < bytes.size(); at += 255) {
    const std::string part = bytes.substr(at, 255);
    WriteLocal(String255(part.data(), part.size()));
  }
  ConsoleOutputFlush();
  std::ofstream(Env("ANSI_FEED_READY")) << "ready\n";
  for (int i = 0; i < 3000 && !Exists(Env("ANSI_FEED_RELEASE")); ++i) usleep(10000);
  PcExit(0);
}

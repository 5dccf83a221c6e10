// Writes the bytes of the file $ANSI_FEED_STREAM to the local screen through WriteLocal,
// brings the terminal up to date, then sets the terminal's title to $ANSI_FEED_READY (a
// marker no cell shows, which the terminal reads after all the output before it) and
// waits for the file $ANSI_FEED_RELEASE before it ends with level 0, so that the screen
// can be read while the program still runs. Without the release within 30 s it says so
// on stderr and ends with level 1.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "door/local_ansi.h"
#include "pc/dos_process.h"
#include "pc/host/program_machine.h"
#include "pc/program.h"

namespace {

constexpr int kReleasePollMicros = 10000;
constexpr int kReleaseWaits = 3000;  // 30 s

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
  PcHostConsoleFlush();
  const std::string title = "\x1b]2;" + Env("ANSI_FEED_READY") + "\x1b\\";
  if (write(STDOUT_FILENO, title.data(), title.size()) != static_cast<ssize_t>(title.size()))
    PcExit(1);
  for (int i = 0; i < kReleaseWaits; ++i) {
    if (Exists(Env("ANSI_FEED_RELEASE"))) PcExit(0);
    usleep(kReleasePollMicros);
  }
  std::fprintf(stderr, "ansi_feed: no %s within 30 s\n", Env("ANSI_FEED_RELEASE").c_str());
  PcExit(1);
}

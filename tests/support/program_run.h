// Running the built program as a user would, in a fresh directory, and reading back what
// it left: exit level, captured output, files and the simulated PC's final screen.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "cp437_text.h"
#include "screen_dump.h"
#include "temp_dir.h"

struct ProgramRun {
  int exitLevel = -1;  // -1 when the program did not end by itself within the time limit
  std::string out;     // stdout
  std::string err;     // stderr
  ScreenDump screen;
};

// The program under test: $VORTALIX_BIN, or the one this build made.
std::string DefaultProgram();

// Runs the program ($VORTALIX_BIN, or `program` if given) in `dir` with exactly these
// arguments and environment variables (plus PATH; nothing else inherited), PCSIM_SCREEN
// set to a dump file in the directory unless `env` gives one, PCSIM_CLOCK
// "1996-03-02 09:05:07" unless `env` gives one. stdin is /dev/null; stdout and stderr are
// captured (not a terminal). The program inherits no other descriptor of the test than those
// in `handOver` (for PCSIM_LINE<n>=fd:<n>), so that a test's end of a connection is never
// held open by the program. After `timeoutSeconds` the program and its children are killed
// and exitLevel is -1. A program killed by a signal also gives -1.
ProgramRun RunProgram(const TempDir& dir, const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& env,
                      const std::string& program = "", int timeoutSeconds = 20,
                      const std::vector<int>& handOver = {});

// The lines of a text, without their line ends ("a\nb\n" gives "a", "b").
std::vector<std::string> TextLines(const std::string& text);

// Runs a program as a child process with a given environment, stdout and stderr sent to
// files, and measures it.
#pragma once

#include <string>
#include <vector>

struct ChildRun {
  int exitStatus = -1;  // exit code, or -1 when the program could not run or was killed
  double wallSeconds = 0;
  double cpuSeconds = 0;   // user and system time of the child
  long peakKilobytes = 0;  // the child's largest resident set
};

ChildRun RunChild(const std::string& program, const std::vector<std::string>& args,
                  const std::vector<std::string>& env, const std::string& directory,
                  const std::string& stdoutPath, const std::string& stderrPath);

#include "converter/run_paths.h"

#include "runtime/environment.h"

String255 MakeRecordFilePath(const ShortStringBase& bbsDirectory, const ShortStringBase& node) {
  String255 path(bbsDirectory);
  path.Append("PCETRANS.");
  path.Append(node);
  return path;
}

String255 ReadLogPath() {
  return GetEnv("DSZLOG");
}

#include "converter/run_paths.h"

#include "runtime/environment.h"

String255 ReadBbsDirectory() {
  String255 directory = GetEnv("PCEXPRESS");
  if (!directory.Empty() && directory.At(directory.Length() - 1) != '\\') directory.Append('\\');
  return directory;
}

String255 MakeRecordFilePath(const ShortStringBase& bbsDirectory, const ShortStringBase& node) {
  String255 path(bbsDirectory);
  path.Append("PCETRANS.");
  path.Append(node);
  return path;
}

String255 ReadLogPath() {
  return GetEnv("DSZLOG");
}

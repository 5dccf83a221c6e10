#include "converter/run_paths.h"

#include "pc/dos_process.h"

namespace {

String255 EnvironmentText(const char* name) {
  String255 text;
  text.SetLength(PcEnvText(name, text.Data(), text.Capacity()));
  return text;
}

}  // namespace

String255 ReadBbsDirectory() {
  String255 directory = EnvironmentText("PCEXPRESS");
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
  return EnvironmentText("DSZLOG");
}

#include "door/door_state.h"
#include "door/host_files.h"
#include "runtime/environment.h"

String255 BbsDirFromEnvironment() {
  String255 directory = GetEnv("PCEXPRESS");
  if (!directory.Empty() && directory.At(static_cast<uint8_t>(directory.Length() - 1)) != '\\') {
    directory.Append('\\');
  }
  return directory;
}

void SetBbsDirFromEnvironment() {
  DoorState.BbsDir.Assign(BbsDirFromEnvironment());
}

String255 BbsFilePath(const char* name) {
  String255 path(DoorState.BbsDir);
  path.Append(name);
  return path;
}

String255 NodeFilePath(const char* stem) {
  String255 path = BbsFilePath(stem);
  path.Append(static_cast<char>('0' + DoorState.NodeNumber));
  return path;
}

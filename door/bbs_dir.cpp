#include "door/door_state.h"
#include "door/host_files.h"
#include "pc/dos_process.h"

void SetBbsDirFromEnvironment() {
  String255 value;
  value.SetLength(PcEnvText("PCEXPRESS", value.Data(), value.Capacity()));
  if (!value.Empty() && value.At(static_cast<uint8_t>(value.Length() - 1)) != '\\') {
    value.Append('\\');
  }
  DoorState.BbsDir.Assign(value);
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

// A real serial device. (Placeholder: not yet available.)
#include "connection.h"

std::unique_ptr<HostConnection> HostOpenDevice(const std::string& path, std::string* error) {
  *error = path + ": serial devices are not supported yet";
  return nullptr;
}
